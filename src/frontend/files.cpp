#include "frontend/files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef QUILLMOOR_INSTALLED_BOOK
#error "QUILLMOOR_INSTALLED_BOOK names the installed book; dist/install.cmake defines it"
#endif

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Anything of that name counts, as opening it is what the caller then tries.
bool present(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

bool isFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string localOr(const std::string& name, const std::string& fallback) {
    if (present(name) || !isFile(fallback)) return name;
    return fallback;
}

}  // namespace

FilePlaces currentFilePlaces() {
    return {environment("XDG_CONFIG_HOME"), environment("HOME"), QUILLMOOR_INSTALLED_BOOK};
}

std::string userConfigPath(const FilePlaces& places, const std::string& name) {
    // A relative XDG_CONFIG_HOME is not to be used: it would depend on the working directory.
    if (!places.xdgConfigHome.empty() && places.xdgConfigHome.front() == '/')
        return places.xdgConfigHome + "/quillmoor/" + name;
    if (!places.home.empty()) return places.home + "/.config/quillmoor/" + name;
    return "";
}

std::string findConfigFile(const FilePlaces& places, const std::string& name) {
    return localOr(name, userConfigPath(places, name));
}

std::string findBookFile(const FilePlaces& places, const std::string& name) {
    return localOr(name, places.installedBook);
}
