// The card directory that /CC copies a host directory into, named after the host path as
// typed.
#pragma once

#include <string>
#include <string_view>

// `separators` are the characters that end a host path component (the first is the one
// the host joins with).
//
// A host root (a lone separator, or a drive letter, a colon and a separator; further
// separators after it change nothing) names the card's root: "\" or "E:\". Every other
// path names its last component, trailing separators passed over, in the 8.3 form the
// host's basis-name rules give it (upper case, no blanks, only 8.3 characters, name cut
// to 8 and extension to 3): the same host name always finds the directory again, and no
// blank in it lets a shorter name reach it. A last component of which nothing is left
// ("." or "..") gives the empty name: the current card directory.
std::string CardDirectoryFor(const std::string& hostDirectory, std::string_view separators);
