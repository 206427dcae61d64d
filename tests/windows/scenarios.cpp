#include "tests/windows/scenarios.h"

#include "tests/windows/command_line_scenarios.h"
#include "tests/windows/console_scenarios.h"
#include "tests/windows/keys_scenarios.h"
#include "tests/windows/package_scenarios.h"
#include "tests/windows/recording_scenarios.h"
#include "tests/windows/script_scenarios.h"

const Scenario kScenarios[] = {
    {"picture", Picture},
    {"alternate", Alternate},
    {"input", Input},
    {"input_low_power", InputLowPower},
    {"keys", Keys},
    {"update_true", UpdateTrue},
    {"error_boxes", ErrorBoxes},
    {"panic", Panic},
    {"limits", Limits},
    {"numbers", Numbers},
    {"modules", Modules},
    {"control_c", ControlC},
    {"quick_edit", QuickEdit},
    {"examples", Examples},
    {"game_package", GamePackage},
    {"command_line", CommandLineAnswers},
    {"folder_argument", FolderArgument},
    {"watch", Watch},
    {"recordings", Recordings},
    {nullptr, nullptr},
};
