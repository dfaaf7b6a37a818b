// Entry of the measuring program: one copy per user, the splash screen and
// the device choice, the main window's message loop, and the orderly end.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/qmx_application.h"

int main(int argc, char** argv) {
    qmx::TQmxOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--simulator-if-no-head") options.SimulatorWithoutHead = true;
        else if (arg.rfind("--page=", 0) == 0) options.StartPage = std::atoi(arg.c_str() + 7);
        else options.Arguments.push_back(arg);
    }
    qmx::TQmxApplication app(std::move(options));
    return app.Run();
}
