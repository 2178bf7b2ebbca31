#include "ApplicationScreen.h"
