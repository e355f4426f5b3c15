#include "frontend/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string sourceFile(const std::string& name) {
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// How the manual page gives a setting's range and default.
std::string manualRange(const Setting& setting) {
    const std::string fallback = setting.kind == SettingKind::SWITCH || setting.kind == SettingKind::ON_OFF
                                     ? "switch"
                                     : "any";
    const std::string range = setting.minimum == NO_LEAST ? fallback
                              : setting.maximum == NO_MOST
                                  ? std::to_string(setting.minimum) + " or more"
                                  : std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum);
    return range + ", default " + std::to_string(setting.defaultValue);
}

// Every row of the table is documented where users read about settings: the sample file with
// its default, the manual page with its range and default, the README's table.
TEST(SettingTable, EveryRowIsInTheSampleTheManualPageAndTheReadme) {
    const std::string sample = sourceFile("Quillmoor.cfg.sample");
    const std::string manual = sourceFile("dist/quillmoor.6.in");
    const std::string readme = sourceFile("README.md");
    ASSERT_FALSE(sample.empty() || manual.empty() || readme.empty());
    for (const Setting& setting : settingTable) {
        const std::string key(setting.key), value = std::to_string(setting.defaultValue);
        EXPECT_NE(sample.find("\n" + key + " = " + value + "\n"), std::string::npos) << key;
        EXPECT_NE(manual.find("\n.BR " + key + " \" (" + manualRange(setting) + ")\"\n"), std::string::npos) << key;
        EXPECT_NE(readme.find("\n| " + key + " | " + value + " |"), std::string::npos) << key;
    }
}

}  // namespace
