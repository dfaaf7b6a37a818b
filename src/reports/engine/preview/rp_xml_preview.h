// The viewer kind of XML report documents: show, show modal, the page image
// and the attaching of a document, all doing nothing in the base.
#pragma once

#include "platform/components/component.h"

namespace qmx {

class TControl;
class TRpXMLPageDocument;

class TRpXMLPreviewInterface : public TComponent {
public:
    explicit TRpXMLPreviewInterface(TComponent* owner) : TComponent(owner) {}
    virtual void Show() {}
    virtual void ShowModal() {}
    virtual TControl* PageImage() { return nullptr; }
    virtual void AttachDocument(TRpXMLPageDocument& document) { (void)document; }
};

}  // namespace qmx
