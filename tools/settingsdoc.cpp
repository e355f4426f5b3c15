// The settings' documentation, made from the engine's own table of settings: the sample file
// Quillmoor.cfg.sample, the settings list of the manual page and the README's table. The table
// is the one place where a setting's default, range and meaning are written; this program
// writes them out for each reader.
//   settingsdoc check SOURCE_DIR   exit status 1 when a document differs from the table
//   settingsdoc write SOURCE_DIR   rewrites the documents that differ
// The manual page and the README are made only between their marker lines; the sample file
// whole.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "frontend/settings.h"

namespace {

bool isSwitch(const Setting& setting) {
    return setting.kind == SettingKind::SWITCH || setting.kind == SettingKind::ON_OFF;
}

// "1 to 256", "0 or more", "switch" or "any": the values the start-up accepts.
std::string range(const Setting& setting) {
    if (setting.minimum == NO_LEAST) return isSwitch(setting) ? "switch" : "any";
    if (setting.maximum == NO_MOST) return std::to_string(setting.minimum) + " or more";
    return std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum);
}

// The meaning as a sentence: capital first letter, full stop.
std::string sentence(const Setting& setting) {
    std::string text(setting.meaning);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

std::string value(const Setting& setting) { return std::to_string(setting.defaultValue); }

// A comment of the sample file, broken into lines of at most 96 characters.
std::string commentLines(const std::string& text) {
    std::string out, line = "#";
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (line.size() + 1 + word.size() > 96) {
            out += line;
            out += '\n';
            line.resize(1);
        }
        line += ' ';
        line += word;
    }
    return out + line + "\n";
}

std::string sample() {
    std::string text =
        "# Quillmoor.cfg: settings read once at start-up from the engine's working directory, or,\n"
        "# where that has none, from $XDG_CONFIG_HOME/quillmoor/Quillmoor.cfg (~/.config/quillmoor/\n"
        "# Quillmoor.cfg where XDG_CONFIG_HOME is not set). Copy this file to one of those places as\n"
        "# Quillmoor.cfg and change the values you want. man 6 quillmoor describes every setting.\n"
        "#\n"
        "# A line is read as a setting only when it begins with a letter from B to Y (either case);\n"
        "# every other line (like these, beginning with '#') is a comment. A setting is written\n"
        "#     key = value\n"
        "# with a blank before the '=' sign. The value is read as a whole number (text that is not\n"
        "# a number counts as 0). Each setting below gives its range: \"any\" is any whole number\n"
        "# from -2147483648 to 2147483647; for a \"switch\", 0 is off and any other number on. A\n"
        "# malformed line, a key the engine does not know or a value out of its range stops the\n"
        "# engine with a message on standard error and exit status 1 (an unknown key only warns\n"
        "# after a line ignore_unknown_options = 1). Without this file the engine runs on the\n"
        "# defaults shown below. Each setting read prints one line on standard output.\n";
    for (const Setting& setting : settingTable) {
        const std::string key(setting.key);
        text += '\n';
        text += commentLines(key + ": " + std::string(setting.meaning) + ".");
        text += "# (" + range(setting) + ", default " + value(setting) + ")\n";
        text += key + " = " + value(setting) + "\n";
    }
    return text;
}

// Text for the manual page: a line that would start with a control character is escaped, and
// so is every backslash and minus sign.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string manual() {
    std::string text;
    for (const Setting& setting : settingTable)
        text += ".TP\n.BR " + std::string(setting.key) + " \" (" + range(setting) + ", default " + value(setting) +
                ")\"\n" + roff(sentence(setting)) + "\n";
    return text;
}

std::string readme() {
    std::string text = "| key | default | range | meaning |\n|---|---|---|---|\n";
    for (const Setting& setting : settingTable)
        text += "| " + std::string(setting.key) + " | " + value(setting) + " | " + range(setting) + " | " +
                std::string(setting.meaning) + " |\n";
    return text;
}

struct Document {
    const char* path;         // below the source directory
    std::string_view begin;   // the marker lines around the made part; empty: the whole file
    std::string_view end;
    std::string (*make)();
};

const Document documents[] = {
    {"Quillmoor.cfg.sample", "", "", sample},
    {"dist/quillmoor.6.in", ".\\\" BEGIN SETTINGS: made by settingsdoc from the table of settings\n",
     ".\\\" END SETTINGS\n", manual},
    {"README.md", "<!-- BEGIN SETTINGS: made by settingsdoc from the table of settings -->\n",
     "<!-- END SETTINGS -->\n", readme},
};

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

// The document as the table makes it, from its present text; false when its markers are missing.
bool expected(const Document& document, const std::string& present, std::string& text) {
    if (document.begin.empty()) {
        text = document.make();
        return true;
    }
    const auto begin = present.find(document.begin);
    const auto end = begin == std::string::npos ? begin : present.find(document.end, begin);
    if (end == std::string::npos) return false;
    const auto from = begin + document.begin.size();
    text = present.substr(0, from) + document.make() + present.substr(end);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "check" && mode != "write") {
        std::fprintf(stderr, "usage: settingsdoc check|write SOURCE_DIR\n");
        return 2;
    }
    int differing = 0;
    for (const Document& document : documents) {
        const std::string path = std::string(argv[2]) + "/" + document.path;
        std::string present, text;
        if (!readFile(path, present)) {
            std::fprintf(stderr, "settingsdoc: cannot read %s\n", path.c_str());
            return 2;
        }
        if (!expected(document, present, text)) {
            std::fprintf(stderr, "settingsdoc: %s lacks the marker lines of its settings\n", path.c_str());
            return 2;
        }
        if (text == present) continue;
        ++differing;
        if (mode == "check") {
            std::printf("%s differs from the table of settings: run settingsdoc write %s\n", document.path, argv[2]);
        } else {
            std::ofstream(path, std::ios::binary) << text;
            std::printf("wrote %s\n", document.path);
        }
    }
    return mode == "check" && differing > 0 ? 1 : 0;
}
