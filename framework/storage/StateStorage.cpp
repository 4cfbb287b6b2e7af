// StateStorage: the XML text of a list of strings, written and read with pugixml.
#include "framework/storage/StateStorage.h"

#include <pugixml.hpp>

namespace {

constexpr const char* kRoot = "ArrayOfString";
constexpr const char* kEntry = "string";

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

/// Whether `text` holds a NUL, raw or as a character reference ("&#0;", "&#x00;"): the
/// reader hands entries on as C strings, which would end there.
bool HoldsNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return true;
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
        const size_t digits = i;
        while (i < text.size() && text[i] == '0') ++i;
        if (i > digits && i < text.size() && text[i] == ';') return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> StateXml<std::vector<std::string>>::Write(
    const std::vector<std::string>& list, std::string& error) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].find('\0') != std::string::npos) {
            error = "entry " + std::to_string(i) + " holds a NUL character";
            return std::nullopt;
        }
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-16";
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    for (const std::string& entry : list) {
        pugi::xml_node node = root.append_child(kEntry);
        // No text node for "": the element is then written as <string />.
        if (!entry.empty()) node.append_child(pugi::node_pcdata).set_value(entry.c_str());
    }
    StringWriter writer;
    doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    if (!writer.out.empty() && writer.out.back() == '\n') writer.out.pop_back();
    return writer.out;
}

std::optional<std::vector<std::string>> StateXml<std::vector<std::string>>::Read(
    std::string_view text, std::string& error) {
    if (HoldsNul(text)) {
        error = "the text holds a NUL character";
        return std::nullopt;
    }
    pugi::xml_document doc;
    // parse_ws_pcdata_single keeps an entry made only of spaces. Line ends are not
    // normalised, so an entry holding "\r\n" comes back as written; the indentation between
    // elements is whitespace the reader skips whatever its line ends.
    const unsigned flags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_declaration |
                           pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!result) {
        error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    int roots = 0;
    for (pugi::xml_node n : doc.children())
        if (n.type() == pugi::node_element) ++roots;
    if (roots != 1) {
        error = std::to_string(roots) + " root elements";
        return std::nullopt;
    }
    if (std::string_view(root.name()) != kRoot) {
        error = "root is <" + std::string(root.name()) + ">, not <" + kRoot + ">";
        return std::nullopt;
    }
    std::vector<std::string> list;
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        if (std::string_view(node.name()) != kEntry) {
            engine::Log::Warning(std::string("StateStorage: 忽略未知元素 <") + node.name() + ">");
            continue;
        }
        list.emplace_back(node.child_value());
    }
    return list;
}
