// Where the engine finds its files: its working directory first, as a run from a directory
// holding them expects; then the user's own settings and the book an installation put in place.
#pragma once

#include <string>

// What the places depend on, read once from the environment and the installation.
struct FilePlaces {
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME, empty when unset
    std::string home;           // $HOME, empty when unset
    std::string installedBook;  // the installation's book.bin
};

// The places of this process.
FilePlaces currentFilePlaces();
// The user's own settings file NAME: $XDG_CONFIG_HOME/quillmoor/NAME, or ~/.config/quillmoor/NAME
// where XDG_CONFIG_HOME is unset, empty or not absolute; empty when HOME is unset too.
std::string userConfigPath(const FilePlaces& places, const std::string& name);
// The settings file to read: NAME in the working directory when it is there, else the user's own
// when it is a file, else NAME again (whose absence gives the usual warning).
std::string findConfigFile(const FilePlaces& places, const std::string& name);
// The book to load: NAME in the working directory when it is there, else the installed book when
// it is a file, else NAME again.
std::string findBookFile(const FilePlaces& places, const std::string& name);
