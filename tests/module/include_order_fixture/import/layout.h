// An import header that takes the scanner's, as the order allows.
#pragma once

#include "scanner/html_document.h"
