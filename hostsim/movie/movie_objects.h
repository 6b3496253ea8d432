// The host objects through which the module reads and changes the movie of movie_model.h, one
// header each: the host application, the movie (properties and the "String" and "do" handlers),
// cast libraries and members, score access with its sprite cells, and the asset callback with its
// import target. Each object is made fresh when the module asks for it and lives as long as the
// module's references; the movie model and the Host they serve must outlive them.
#pragma once

#include "hostsim/movie/asset_callback_object.h"
#include "hostsim/movie/cast_library_object.h"
#include "hostsim/movie/cast_member_object.h"
#include "hostsim/movie/host_application_object.h"
#include "hostsim/movie/import_target_object.h"
#include "hostsim/movie/movie_object.h"
#include "hostsim/movie/score_access_object.h"
#include "hostsim/movie/score_sprite_object.h"
