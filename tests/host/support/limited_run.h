// Runs a tool under limits that a run far within them never meets, so that a test of what a run
// costs fails when the cost comes back: CPU seconds always, and address space outside the
// sanitizer build, whose shadow memory takes address space of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tool_run.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LM_HAS_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(LM_HAS_ADDRESS_SANITIZER) && defined(__SANITIZE_ADDRESS__)
#define LM_HAS_ADDRESS_SANITIZER 1
#endif
#ifndef LM_HAS_ADDRESS_SANITIZER
#define LM_HAS_ADDRESS_SANITIZER 0
#endif

namespace lmtest {

inline ToolRun RunToolWithin(int seconds, int megabytes, const std::string& tool,
                             const std::vector<std::string>& args,
                             const std::filesystem::path& errFile) {
  std::string limits = "ulimit -t " + std::to_string(seconds);
  if (!LM_HAS_ADDRESS_SANITIZER) limits += " && ulimit -v " + std::to_string(megabytes * 1024);
  std::vector<std::string> shell = {"-c", limits + " && exec \"$0\" \"$@\"", tool};
  shell.insert(shell.end(), args.begin(), args.end());
  return RunTool("/bin/sh", shell, errFile);
}

}  // namespace lmtest
