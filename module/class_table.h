// The module's fixed class table and the one walk over it that the exports share.
#pragma once

#include "host/module_exports.h"

// Visits one class: its id, version, instance size and callbacks. 0 goes on; anything else stops
// the walk with that answer.
using ClassVisitor = ResultCode (*)(const Guid& classId, uint32_t classVersion,
                                    uint32_t instanceSize, StartUpCallback startUp,
                                    ShutdownCallback shutdown, void* context);
// Visits one interface of a class.
using InterfaceVisitor = ResultCode (*)(const Guid& classId, uint32_t classVersion,
                                        const Guid& interfaceId, uint32_t interfaceVersion,
                                        InterfaceConstructor constructor, void* context);

// Walks the classes in table order, skipping those whose id differs from `filter` when one is
// given; calls `classVisitor` for each class and then `interfaceVisitor` for each of its
// interfaces. Answers 0 after a complete walk, or the first nonzero visitor answer.
ResultCode WalkClassTable(const Guid* filter, ClassVisitor classVisitor,
                          InterfaceVisitor interfaceVisitor, void* context);
