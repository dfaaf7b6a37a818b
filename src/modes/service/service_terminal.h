// The service page's terminal tools without the window: the bounded lists
// (terminal, counter and level lists, frame view, connection list) and the
// recordings of the terminal's and the chart's frames to files the operator
// picks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/signal_thread.h"

namespace qmx {

class TFileStream;

// Bounds of the service page's lists: a list never holds more than its bound
// plus one line (the oldest goes before a line is added to a list above its
// bound), so a fast data stream cannot grow them.
inline constexpr int kTerminalListBound = static_cast<int>(kTerminalListLimit);  // terminal, counter and level lists
inline constexpr int kFrameViewListBound = 20;  // frame view
inline constexpr int kConnectionListBound = 500;  // connection list

// Adds a line to a list the way every list of the page does: the first line
// is removed while the list holds more than bound lines, the line is added
// and the last line is selected (scrolled into view). List: Count(),
// DeleteFirst(), Add(line), SelectLast().
template <class List>
void AddBoundedLine(List& list, const std::string& line, int bound) {
    if (list.Count() > bound) list.DeleteFirst();
    list.Add(line);
    list.SelectLast();
}

// One recording: the frames' texts written to a file the operator chose, in
// the ANSI code page, each line followed by the two characters '\' 'n' and
// CR LF (the format earlier versions wrote and their readers expect). Window
// thread only.
class TRecordingFile {
public:
    TRecordingFile();
    ~TRecordingFile();
    TRecordingFile(const TRecordingFile&) = delete;
    TRecordingFile& operator=(const TRecordingFile&) = delete;

    // The recording check box was clicked. Checked: askFile shows the save
    // dialog (filter "FileText" then "FileAll", the first selected) and gives
    // the chosen file or nothing; a chosen file is created (emptied) and the
    // recording runs; a file that cannot be created leaves it off and is
    // handed to cannotCreate (the operator is told). Unchecked: the
    // recording stops and the file is closed. Returns the state the box must
    // show: checked only while recording.
    bool BoxClicked(bool checked, const std::function<std::optional<std::string>()>& askFile,
                    const std::function<void(const std::string& fileName)>& cannotCreate = {});
    // Writes one line when recording; a write error (a full disk) stops the
    // recording, closes the file and answers false, for the caller to say it.
    bool WriteLine(const std::string& utf8Line);
    void Stop();
    bool Recording() const { return static_cast<bool>(file_); }
    const std::string& FileName() const { return fileName_; }

private:
    std::unique_ptr<TFileStream> file_;
    std::string fileName_;
    std::string buffer_;
};

// The recording line of one frame text (ANSI bytes, "\n" then CR LF).
std::string RecordingLine(const std::string& utf8Line);

}  // namespace qmx
