/*
 * Loads the Qt translation file of one language and installs it in the application, holding at
 * most one translator at a time. Use reads the new file first, then takes out the old translator
 * and installs the new one only if its file loaded, so InUse names a language just while its
 * translator is installed.
 */
#include "platform/controls/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qmx {

struct TToolkitTexts::Impl {
    std::string folder;
    std::string inUse;
    std::unique_ptr<QTranslator> translator;
};

TToolkitTexts::TToolkitTexts(std::string folder) : impl_(std::make_unique<Impl>()) {
    impl_->folder = std::move(folder);
}

TToolkitTexts::~TToolkitTexts() {
    // The application object may be gone before this one; there is nothing to remove the
    // translator from then.
    if (impl_->translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(impl_->translator.get());
}

bool TToolkitTexts::Use(const std::string& languageId) {
    if (languageId == impl_->inUse && impl_->translator) return true;
    auto next = std::make_unique<QTranslator>();
    const QString folder = impl_->folder.empty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                                 : QString::fromStdString(impl_->folder);
    // The runtime has no English file: its own texts are English.
    const bool loaded = !languageId.empty() && languageId != "en" &&
        next->load(QStringLiteral("qtbase_") + QString::fromStdString(languageId), folder);
    if (impl_->translator) QCoreApplication::removeTranslator(impl_->translator.get());
    impl_->translator.reset();
    impl_->inUse.clear();
    if (!loaded) return false;
    impl_->translator = std::move(next);
    QCoreApplication::installTranslator(impl_->translator.get());
    impl_->inUse = languageId;
    return true;
}

const std::string& TToolkitTexts::InUse() const { return impl_->inUse; }

}  // namespace qmx
