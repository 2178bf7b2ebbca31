#pragma once
// Mentions <GLFW/glfw3.h> in a comment only.
#include <vector>
