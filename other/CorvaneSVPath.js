// Protocol verbs and node state-variable paths used by the pages.
// Backslashes are doubled: the run-time strings start with a single one.

var COMMAND_SUBCRIBE = "sub";
var COMMAND_SET = "set";
var COMMAND_GET = "get";
var COMMAND_ASSYNC_GET = "get";
var COMMAND_LC = "lc";
var COMMAND_BUMP = "bump";

var OUTPUT_CONFIG_SV_PATH = "\\this\\Node\\SV\\Configuration\\f";
var OUTPUT_RECONFIG_STATUS_SV_PATH = "\\this\\Node\\SV\\ReconfigInProcess\\f";
var CURRENT_PRESET_ID_SV_PATH = "\\this\\Node\\Presets\\SV\\CurrentSessionPreset\\f";
var CURRENT_PRESET_CHANGE_STATUS_SV_PATH = "\\this\\Node\\Presets\\SV\\SessionChanged\\f";
var CURRENT_SCENE_ID_SV_PATH = "\\this\\Config\\ScenePresets\\SV\\CurrentScenePreset\\f";
var CURRENT_SCENE_CHANGE_STATUS_SV_PATH = "\\this\\Config\\ScenePresets\\SV\\SceneChanged\\f";
var MASTER_PASSWORD_SV_PATH = "\\this\\Node\\SV\\MasterPassword\\$";
