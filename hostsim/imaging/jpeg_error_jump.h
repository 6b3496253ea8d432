// libjpeg reports a damaged file by calling its error_exit, which must not return. Every user of
// the library here (the JPEG reader, the tests and bench programs that encode or decode JPEGs)
// jumps back to where it started the work instead:
//
//   JpegErrors errors;
//   info.err = JpegErrorJump(&errors);
//   if (setjmp(errors.jump) != 0) { /* destroy `info`, answer the failure */ }
//
// setjmp stays in the caller's own frame, where the jump lands; no object with a destructor may
// live in that frame after it.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace hostsim {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] inline void JpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// The library's standard error manager in `errors`, with its error_exit jumping to errors->jump.
inline jpeg_error_mgr* JpegErrorJump(JpegErrors* errors) {
  jpeg_error_mgr* manager = jpeg_std_error(&errors->manager);
  manager->error_exit = &JpegFail;
  return manager;
}

}  // namespace hostsim
