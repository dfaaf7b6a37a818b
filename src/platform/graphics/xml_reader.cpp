/*
 * Builds an element tree from XML bytes by pulling tokens from a QXmlStreamReader. A stack of open
 * elements gives the place for each token: a start tag adds a child to the top and becomes the new
 * top, text joins the top, an end tag pops it. Failures leave through one lambda that empties the
 * tree, so callers never see a partial one.
 */
#include "platform/graphics/xml_reader.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace qmx {

const std::string* TXmlElement::Attribute(std::string_view name) const {
    // Linear scan, so the first of equal names wins. The result points into Attributes and dies
    // when that vector changes.
    for (const auto& [key, value] : Attributes)
        if (key == name) return &value;
    return nullptr;
}

bool ReadXmlDocument(std::string_view data, TXmlElement& root, std::string* error, const TXmlReadLimits& limits) {
    root = TXmlElement{};
    auto fail = [&](std::string why) {
        root = TXmlElement{};
        if (error) *error = std::move(why);
        return false;
    };
    // Wraps the caller's bytes without copying, so data must stay alive while the reader runs.
    const QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QXmlStreamReader reader(bytes);
    // Undeclared entities are errors; no DTD means none is ever declared.
    reader.setNamespaceProcessing(false);
    // These pointers stay valid because only the innermost element's Children grows, and its
    // earlier children are already closed and off the stack.
    std::vector<TXmlElement*> open;
    size_t elements = 0;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        switch (token) {
            case QXmlStreamReader::DTD: return fail("document type declarations are not accepted");
            case QXmlStreamReader::EntityReference: return fail("unknown entity");
            case QXmlStreamReader::StartElement: {
                if (++elements > limits.MaxElements) return fail("too many elements");
                // Tested before the push: with MaxDepth 64, the 64th level sees size 63 and
                // passes, the 65th sees 64 and fails.
                if (static_cast<int>(open.size()) >= limits.MaxDepth) return fail("elements nested too deep");
                TXmlElement* element;
                if (open.empty()) {
                    if (haveRoot) return fail("more than one root element");
                    haveRoot = true;
                    element = &root;
                } else {
                    open.back()->Children.emplace_back();
                    element = &open.back()->Children.back();
                }
                element->Name = reader.name().toString().toStdString();
                for (const auto& a : reader.attributes())
                    element->Attributes.emplace_back(a.qualifiedName().toString().toStdString(),
                                                     a.value().toString().toStdString());
                open.push_back(element);
                break;
            }
            case QXmlStreamReader::EndElement:
                if (!open.empty()) open.pop_back();
                break;
            case QXmlStreamReader::Characters:
                // Appends, since child elements split text: <a>x<b/>y</a> gives a the Text "xy".
                if (!open.empty()) open.back()->Text += reader.text().toString().toStdString();
                break;
            default: break;
        }
    }
    // A parse error also ends the loop, so it is checked before the missing root to report the
    // parser's own reason.
    if (reader.hasError()) return fail(reader.errorString().toStdString());
    if (!haveRoot) return fail("no root element");
    return true;
}

}  // namespace qmx
