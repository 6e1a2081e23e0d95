// Text from outside the program (an argument, an environment variable, a
// file name) made safe to show in a message on a terminal. A control
// character in it could move the cursor, recolour the terminal, end the
// message's line and fake another, or, as an escape sequence, make some
// terminals answer with input of their own; a bidirectional override could
// reorder what the reader sees. So every byte that is not part of a
// printable character is written as an escape:
// - the C0 controls and DEL: \t, \n and \r by name, the others as \xHH;
// - the C1 controls (U+0080 to U+009F, two bytes in UTF-8) and the
//   invisible bidirectional controls (U+061C, U+200E, U+200F, U+202A to
//   U+202E, U+2066 to U+2069): each of their bytes as \xHH;
// - every byte that is not part of a well-formed UTF-8 sequence (a stray
//   continuation byte, a sequence cut short, an overlong form, a surrogate,
//   a code point above U+10FFFF) as \xHH: a terminal that reads bytes as
//   Latin-1 takes 0x80 to 0x9F as controls.
// Everything else, backslashes included, is kept as it is, so making text
// printable twice changes nothing the second time.
#pragma once

#include <string>
#include <string_view>

std::string PrintableText(std::string_view text);
