#include "frontend/settings.h"

const Setting* findSetting(std::string_view key) {
    for (const Setting& setting : settingTable)
        if (setting.key == key) return &setting;
    return nullptr;
}
