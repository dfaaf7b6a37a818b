// Reading a settings-style text: the shipped English language file (about
// 1,400 lines, the largest INI text read at start) parsed by TIniFile, against
// an anchor doing the least the same look-ups need: one pass over the bytes
// splitting lines at '=' into views, with a hash map of section and key.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/components/inifiles.h"

namespace {

std::string LanguageFileBytes() {
    std::ifstream in(std::string(QMX_SOURCE_DIR) + "/data/Languages/Qmx50_3D_English.lng", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_IniParseLanguageFile(benchmark::State& state) {
    const std::string bytes = LanguageFileBytes();
    for (auto _ : state) {
        qmx::TIniFile ini{std::string()};
        ini.SetContent(bytes);
        benchmark::DoNotOptimize(ini.ReadString("Strings", "ErrInfo", ""));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_IniParseLanguageFile);

void BM_IniParseAnchor(benchmark::State& state) {
    const std::string bytes = LanguageFileBytes();
    for (auto _ : state) {
        std::unordered_map<std::string, std::string_view> keys;
        std::string_view section;
        size_t p = 0;
        while (p < bytes.size()) {
            size_t end = bytes.find('\n', p);
            if (end == std::string::npos) end = bytes.size();
            const std::string_view line(bytes.data() + p, end - p);
            if (!line.empty() && line.front() == '[') section = line.substr(1, line.find(']') - 1);
            else if (const size_t eq = line.find('='); eq != std::string_view::npos)
                keys.emplace(std::string(section) + '\n' + std::string(line.substr(0, eq)), line.substr(eq + 1));
            p = end + 1;
        }
        benchmark::DoNotOptimize(keys.find("Strings\nErrInfo"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_IniParseAnchor);

}  // namespace
