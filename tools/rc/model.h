// What a resource script compiles to: the resources of every script of one set, with
// the places they were defined so that errors can name them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tqrc {

struct Location {
    std::string file;
    int line = 0;
};

// Raised on the first error; the message names file and line.
struct CompileError {
    Location where;
    std::string message;
};

// A resource name or type: a 16-bit ordinal or an upper-cased name.
struct ResName {
    bool is_name = false;
    std::uint16_t id = 0;
    std::string name;

    bool operator<(const ResName& other) const {
        if (is_name != other.is_name)
            return !is_name;
        return is_name ? name < other.name : id < other.id;
    }
    bool operator==(const ResName& other) const {
        return is_name == other.is_name && (is_name ? name == other.name : id == other.id);
    }
    // As FindResource accepts it: "#123" for ordinals.
    std::string LookupText() const { return is_name ? name : "#" + std::to_string(id); }
};

struct Control {
    std::string class_name;
    std::string text;  // Windows-1252
    bool text_is_ordinal = false;
    std::int32_t id = 0;
    std::uint32_t style = 0;
    std::uint32_t exstyle = 0;
    std::uint32_t help_id = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    bool extended = false;
    std::uint32_t style = 0;
    std::uint32_t exstyle = 0;
    std::uint32_t help_id = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string class_name;
    std::string menu;  // "" for none; "#n" for an ordinal
    std::string font_name;
    std::uint16_t font_size = 0;
    std::uint16_t font_weight = 0;
    std::uint8_t font_italic = 0;
    std::uint8_t font_charset = 1;
    std::vector<Control> controls;
};

struct MenuItem {
    std::string text;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::vector<MenuItem> items;
};

struct Accelerator {
    std::uint8_t fvirt = 0;
    std::uint16_t key = 0;
    std::uint16_t cmd = 0;
};

enum class Kind { Bytes, String, Dialog, Menu, Accelerators };

struct Resource {
    ResName type;
    ResName name;
    Location where;
    Kind kind = Kind::Bytes;
    std::string bytes;  // strings, files and inline data
    std::shared_ptr<Dialog> dialog;
    std::vector<MenuItem> menu;
    std::vector<Accelerator> accelerators;
};

// Every resource of a set, keyed by type then name: one id space per type.
using ResourceMap = std::map<std::pair<ResName, ResName>, Resource>;

}  // namespace tqrc
