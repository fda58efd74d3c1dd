// File names on POSIX are bytes; inside the program they are UTF-16. Valid UTF-8 is decoded;
// every byte that is not part of valid UTF-8 becomes the lone surrogate U+DC80 + byte; the
// characters a Windows name cannot hold (\ | * ? " < > : and control characters) become
// U+F000 + their code, so that no name can break a list line or the separator rule. A name
// whose valid UTF-8 already holds such a private-use character keeps its bytes as lone
// surrogates instead, so that every byte string decodes and encodes back exactly.
#pragma once

#include <string>
#include <string_view>

namespace Tallyroot::platform {

// Appends the UTF-16 form of a path's bytes; '/' stays the separator.
void appendDecodedPath(std::u16string& out, std::string_view bytes);
std::u16string decodePath(std::string_view bytes);
// Text that is not a name (a command-line switch): only invalid bytes are mapped.
std::u16string decodeText(std::string_view bytes);

enum class OutputTarget {
  kFileSystem,  // the exact original bytes
  kTerminal,    // control characters shown as '?', so a name cannot steer the terminal
};

// Appends the byte form of UTF-16 text.
void appendEncodedText(std::string& out, std::u16string_view text, OutputTarget target);
std::string encodePath(std::u16string_view path);

}  // namespace Tallyroot::platform
