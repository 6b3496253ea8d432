// Everything the module knows of its host, in one include.
#pragma once

#include "host/abi.h"
#include "host/files.h"
#include "host/handle_allocator.h"
#include "host/host_callback.h"
#include "host/host_classes.h"
#include "host/imaging.h"
#include "host/media_utilities.h"
#include "host/movie.h"
#include "host/plugin_abi.h"
#include "host/result_codes.h"
#include "host/stores.h"
#include "host/value_utilities.h"
