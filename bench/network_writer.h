// The text of a generated system description file, built line by line as printf would
// write it: the one writer of the benchmark networks.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace korvan::bench {

struct Writer {
  std::string text;
  void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
    text += '\n';
  }
};

}  // namespace korvan::bench
