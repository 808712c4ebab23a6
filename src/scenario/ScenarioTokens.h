// SPDX-License-Identifier: MIT
// The words of a scenario line: its comment taken off, quoted texts kept whole, and lists of
// numbers written with commas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The line without its comment: '#' starts one outside a quoted text.
std::string WithoutComment(const std::string& raw);
// A step's words where a text in double quotes (\" and \\ inside it) is one word; quoted
// tells which. False with a problem when a quote is not closed.
bool QuotedWords(const std::string& source, std::vector<std::string>* words, std::vector<bool>* quoted,
                 std::string* problem);
// "X,Y" or "X,Y,W,H": count whole numbers separated by commas.
bool ParseNumbers(const std::string& word, size_t count, int64_t* numbers);
