#include "tools/rc/emit.h"

#include <sstream>

namespace tqrc {

namespace {

// A C++ string literal of any bytes, cut into lines of moderate length.
std::string Literal(const std::string& bytes) {
    std::string out = "\"";
    std::size_t line = 0;
    for (unsigned char c : bytes) {
        if (line >= 100) {
            out += "\"\n    \"";
            line = 0;
        }
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out.push_back(static_cast<char>(c));
            line += 1;
        } else {
            static const char* kOct = "01234567";
            out.push_back('\\');
            out.push_back(kOct[(c >> 6) & 7]);
            out.push_back(kOct[(c >> 3) & 7]);
            out.push_back(kOct[c & 7]);
            line += 4;
        }
    }
    out += "\"";
    return out;
}

std::string Hex(std::uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << v << "u";
    return s.str();
}

class Emitter {
public:
    std::ostringstream decl;  // arrays and objects, children before parents
    int counter = 0;

    std::string Menu(const std::vector<MenuItem>& items) {
        std::vector<std::string> children;
        for (const auto& item : items)
            children.push_back(item.items.empty() ? "nullptr" : Menu(item.items));
        std::string name = "m" + std::to_string(counter++);
        decl << "const MenuItem " << name << "[] = {\n";
        for (std::size_t k = 0; k < items.size(); ++k) {
            const auto& item = items[k];
            decl << "    {" << Literal(item.text) << ", " << item.id << "u, " << Hex(item.flags) << ", "
                 << children[k] << ", " << item.items.size() << "u},\n";
        }
        decl << "};\n";
        return name;
    }
};

}  // namespace

std::string EmitCpp(const ResourceMap& resources, const std::vector<std::string>& scripts, bool program) {
    Emitter e;
    std::ostringstream table;
    for (const auto& [key, r] : resources) {
        std::string object = "nullptr", data = "nullptr";
        std::size_t size = 0;
        switch (r.kind) {
            case Kind::Bytes:
            case Kind::String:
                data = Literal(r.bytes);
                size = r.bytes.size();
                break;
            case Kind::Dialog: {
                const Dialog& d = *r.dialog;
                std::string n = std::to_string(e.counter++);
                std::string controls = "nullptr";
                if (!d.controls.empty()) {
                    controls = "c" + n;
                    e.decl << "const DialogControl " << controls << "[] = {\n";
                    for (const auto& c : d.controls) {
                        e.decl << "    {" << Literal(c.class_name) << ", " << Literal(c.text) << ", "
                               << (c.text_is_ordinal ? "true" : "false") << ", " << c.id << ", "
                               << Hex(c.style) << ", " << Hex(c.exstyle) << ", " << Hex(c.help_id) << ", "
                               << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << "},\n";
                    }
                    e.decl << "};\n";
                }
                object = "d" + n;
                e.decl << "const DialogTemplate " << object << " = {" << (d.extended ? "true" : "false")
                       << ", " << Hex(d.style) << ", " << Hex(d.exstyle) << ", " << Hex(d.help_id) << ", "
                       << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy << ", " << Literal(d.caption)
                       << ", " << Literal(d.class_name) << ", " << Literal(d.menu) << ", "
                       << Literal(d.font_name) << ", " << d.font_size << ", " << d.font_weight << ", "
                       << unsigned(d.font_italic) << ", " << unsigned(d.font_charset) << ", " << controls
                       << ", " << d.controls.size() << "u};\n";
                object = "&" + object;
                break;
            }
            case Kind::Menu: {
                std::string items = r.menu.empty() ? "nullptr" : e.Menu(r.menu);
                std::string n = "t" + std::to_string(e.counter++);
                e.decl << "const MenuTemplate " << n << " = {" << items << ", " << r.menu.size() << "u};\n";
                object = "&" + n;
                break;
            }
            case Kind::Accelerators: {
                std::string n = std::to_string(e.counter++);
                std::string entries = "nullptr";
                if (!r.accelerators.empty()) {
                    entries = "a" + n;
                    e.decl << "const Accelerator " << entries << "[] = {\n";
                    for (const auto& a : r.accelerators) {
                        e.decl << "    {" << Hex(a.fvirt) << ", " << a.key << ", " << a.cmd << "},\n";
                    }
                    e.decl << "};\n";
                }
                e.decl << "const AcceleratorTable at" << n << " = {" << entries << ", "
                       << r.accelerators.size() << "u};\n";
                object = "&at" + n;
                break;
            }
        }
        table << "    {" << (key.first.is_name ? 0 : key.first.id) << ", "
              << (key.first.is_name ? Literal(key.first.name) : "nullptr") << ", "
              << (key.second.is_name ? 0 : key.second.id) << ", "
              << (key.second.is_name ? Literal(key.second.name) : "nullptr") << ", " << object << ", " << data
              << ", " << size << "u},\n";
    }

    std::ostringstream out;
    out << "// Generated by tqrc from";
    for (const auto& s : scripts)
        out << " " << s;
    out << ". Do not edit.\n";
    out << "#include \"platform/kernel/resources.h\"\n\n";
    out << "namespace {\n\nusing namespace tq::res;\n\n";
    out << e.decl.str();
    if (resources.empty()) {
        out << "const Resource* const kResources = nullptr;\n";
    } else {
        out << "const Resource kResources[] = {\n" << table.str() << "};\n";
    }
    out << "\n";
    if (program) {
        out << "}  // namespace\n\n";
        out << "const tq::res::ResourceSet tq_program_resource_set = {kResources, " << resources.size()
            << "u};\n";
    } else {
        out << "const ResourceSet kSet = {kResources, " << resources.size() << "u};\n";
        out << "const ResourceSetRegistration kRegistration(&kSet);\n\n";
        out << "}  // namespace\n";
    }
    return out.str();
}

}  // namespace tqrc
