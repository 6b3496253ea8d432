// A scanner file that reaches up into import/: the include order check must name this line.
#include "host/abi.h"
#include "import/layout.h"
#include "winapi/win32.h"
