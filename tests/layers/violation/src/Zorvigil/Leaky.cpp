#include "Zorvigil/Fine.h"
#include "portaudio.h"
