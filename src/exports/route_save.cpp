/*
 * Leads a route program from the save dialog to the disk. SaveRouteProgram asks for a file, has
 * RouteLinesForSave set the program name and then writes; each way out has its own result, and the
 * two failures show a message first.
 */
#include "exports/route_save.h"

#include "core/language.h"

namespace qmx {

TFileDialogOptions RouteSaveDialogOptions(const TLanguage& language, TRouteDialect dialect,
                                          const std::string& dataFolder) {
    const std::string pattern = language.GetLanguageText("FileGcodesDane");
    TFileDialogOptions o;
    o.Title = FileDialogTitle(pattern);
    o.Filter = FillLanguagePattern(pattern, {"nc", "nc"}) + language.GetLanguageText("FileAll");
    o.InitialDir = dataFolder;
    o.DefaultExt = "txt";
    // "CODE" is the name the generator writes into its first and last lines, so accepting the
    // proposal changes no line.
    o.FileName = dialect == TRouteDialect::Iso ? language.GetLanguageText("FileGcodes") + "_" : "CODE";
    o.OverwritePrompt = true;
    o.CreatePrompt = true;
    return o;
}

TRouteSaveResult SaveRouteProgram(IDialogService& dialogs, const TLanguage& language, const std::string& dataFolder,
                                  TRouteDialect dialect, std::vector<std::string>& lines) {
    const TFileDialogResult chosen = dialogs.SaveFile(RouteSaveDialogOptions(language, dialect, dataFolder));
    if (!chosen.Ok) return TRouteSaveResult::Cancelled;
    const auto named = RouteLinesForSave(lines, dialect, chosen.FileName);
    if (!named) {
        dialogs.MessageBox(language.GetLanguageText("ErrGcodesNazwa"), language.GetLanguageText("ErrInfo"),
                           TMsgButtons::OK, TMsgIcon::Error);
        return TRouteSaveResult::IllegalName;
    }
    // Done before the write, so the caller's lines keep the new name even when writing fails. The
    // returns above leave them untouched.
    lines = *named;
    try {
        SaveRouteFile(chosen.FileName, lines);
    } catch (const std::exception&) {
        dialogs.MessageBox(language.GetLanguageText("ErrBladZapPlikDane"), language.GetLanguageText("ErrInfo"),
                           TMsgButtons::OK, TMsgIcon::Error);
        return TRouteSaveResult::WriteFailed;
    }
    return TRouteSaveResult::Saved;
}

}  // namespace qmx
