// The account may read the module's page reader and the stand-in's movie, but not the tool.
#pragma once
#include "scanner/html_document.h"
#include "hostsim/movie/movie_model.h"
#include "tools/lumora-import/command_line.h"
