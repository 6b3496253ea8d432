// Runs one of the command-line tools as a script would: arguments quoted for the shell, standard
// output captured, standard error kept in a file, the exit status read back.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lmtest {

struct ToolRun {
  int exit = -1;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `errFile` receives standard error.
inline ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args,
                       const std::filesystem::path& errFile) {
  std::string command = Quote(tool);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " 2>" + Quote(errFile.string());
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadAll(errFile);
  return run;
}

}  // namespace lmtest
