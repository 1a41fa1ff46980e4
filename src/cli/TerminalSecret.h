#pragma once

#include <QString>
#include <optional>

// Reads one line from the controlling terminal with echo off, after writing `prompt` to it.
// None with `error` set when there is no terminal to read from (a code is never taken from a
// pipe or an argument, where it would end up in a shell history or a process list).
[[nodiscard]] std::optional<QString> ReadSecretLine(const char* prompt, QString& error);
