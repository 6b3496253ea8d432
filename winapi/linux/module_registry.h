// Inside the stand-in: the resource script of a mapped module, or none.
#pragma once

#include <string>

#include "winapi/win32.h"

const std::string* WinapiModuleResources(HINSTANCE module);
