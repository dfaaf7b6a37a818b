// What the sampling handler tests share: the main window's state with its
// collections, the link's state with the sample buffers, a language without
// texts, a fake clock and the recording stand-in of the pages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/main_state.h"
#include "link/link_state.h"
#include "link/page_handler.h"
#include "modes/sampling/recording_sampling_view.h"
#include "modes/sampling/sampling_view.h"
#include "platform/rtl/threads.h"

namespace qmx::test {

// The head's laser wavelength in nanometres, which the scaling of the runs'
// samples takes.
inline constexpr double kNm = 632.8;

class SamplingFixture : public ::testing::Test {
protected:
    SamplingFixture() : language(std::filesystem::temp_directory_path().string()) { state.CreateCollections(); }

    TMainCollections& Data() { return *state.Data(); }

    // One sample of a run as the signal thread hands it over: the first
    // sample of a run comes with DetectState 0.
    bool Sample(IPageHandler& handler, double value, bool trigger = false, double channelX = 0, double channelY = 0) {
        fields.Value = value;
        fields.ChannelX = channelX;
        fields.ChannelY = channelY;
        fields.Triggered = fields.Triggered || trigger;
        ++samples;
        return handler.HandleSample(fields);
    }

    // Appends high-rate samples as the receive thread does.
    static void Append(TSampleBuffer& buffer, const std::vector<int32_t>& values) {
        ASSERT_EQ(buffer.Append(values.data(), values.size()), values.size());
    }

    TMainState state;
    TLinkState link;
    TLanguage language;
    TFakeClock clock;
    TRecordingSamplingView pages;
    TSignalFields fields;
    int samples = 0;
};

}  // namespace qmx::test
