/*
 * Gathers the fixed texts the program shares with the processor and the desktop controllers: reply
 * lines, verbs, aspect letters, SV paths, settings keys and settings store names. Many SV paths
 * are templates: a block name or an index goes into %1 and %2, and the final step, when there is
 * one, is an aspect letter. Raw string literals keep every backslash as written, so "\\this" holds
 * two backslashes and "\this" holds one.
 */
#pragma once

// The program's vocabulary towards the processor: verbs, aspect letters, login
// lines, settings keys, class names and SV path templates. Values are exact;
// "%1" and "%2" are filled by the users with QString::arg.

#include <QString>

// Application and file transfer
static const QString CURRENT_APP_VERSION = QStringLiteral(R"(1.2.13)");
// The FTP login name; its password is not kept beside it but comes from
// Persistency::ftpPassword(), which falls back on AUTHENTICATION.
static const QString USER = QStringLiteral(R"(corvftp)");
// Default of the FTP password setting (FTP_PASSWORD); read it through Persistency::ftpPassword().
static const QString AUTHENTICATION = QStringLiteral("ledgroup@594");
static const QString BACKUP_DIR = QStringLiteral(R"(/)");

// Login lines of the processor (whole-line replies)
static const QString KIVNET_CONSOLE = QStringLiteral(R"(Kivnet Console)");
static const QString CONNECT_ADMIN_LOGIN = QStringLiteral(R"(connect logged in as administrator)");
static const QString ADMIN_LOGIN_FAIL = QStringLiteral(R"(error could not connect as administrator)");
// Like ADMIN_LOGIN_FAIL this line starts with "error", so only a whole-line comparison tells the
// two apart; a test on that prefix alone would mistake one for the other.
static const QString AUTHENTICATED = QStringLiteral(R"(error security is not enabled)");

// Request verbs
static const QString SUB = QStringLiteral(R"(sub)");
static const QString GET = QStringLiteral(R"(get)");
static const QString SET = QStringLiteral(R"(set)");
static const QString LC = QStringLiteral(R"(lc)");
static const QString ASYNCGET = QStringLiteral(R"(asyncget)");
// Verbs must be compared whole: "unsub" ends with SUB, "asyncget" ends with GET, and SUBR below
// begins with SUB, so a contains or startsWith test would confuse them.
static const QString UNSUB = QStringLiteral(R"(unsub)");

// Aspect suffix letters
static const QString ASPECT_STRING = QStringLiteral(R"($)");
// Each letter matches the last step of the templates below: a path ending in \$ has the
// ASPECT_STRING letter, and one ending in \f has the ASPECT_FLOAT letter.
static const QString ASPECT_FLOAT = QStringLiteral(R"(f)");
// A lone % is no arg placeholder, because QString::arg replaces only a % followed by a digit, so
// this letter at the end of a template leaves the template's placeholders as they are.
static const QString ASPECT_PERCENT = QStringLiteral(R"(%)");
static const QString ASPECT_REAL = QStringLiteral(R"(r)");

// Device class names (discovery)
static const QString TARGET_HARDWARE_CLASS_NAME = QStringLiteral(R"(Sorellan24)");
static const QString TARGET_CONTROLLER_CLASS_NAME = QStringLiteral(R"(Sorellan Desktop Controller)");

// Desktop-controller SVs and discovery targets
static const QString DC_CONTROLLED_NODE = QStringLiteral(R"(\\this\Node\SV\Controlled Node\$)");
// Unlike the \this templates further down, these begin with a doubled backslash, take no
// placeholder and each end in \$.
static const QString DC_LABEL_BRIGHTNESS = QStringLiteral(R"(\\this\Node\SV\Label Brightness\$)");
static const QString DC_BUTTON_BRIGHTNESS = QStringLiteral(R"(\\this\Node\SV\Button Brightness\$)");
static const QString DC_DISABLE_BASSMGMT = QStringLiteral(R"(\\this\Node\SV\DisabelBMButton\$)");
static const QString DC_DISABLE_SPKR_SOLO = QStringLiteral(R"(\\this\Node\SV\DisabelSpeakerSoloButton\$)");
static const QString DC_DISABLE_SPKR_MUTE = QStringLiteral(R"(\\this\Node\SV\DisabelSpeakerMuteButton\$)");
// These three have neither \this nor an aspect step, and the next two sit under AT rather than SV.
static const QString LOCATE_SORELLANDC = QStringLiteral(R"(\\Node\SV\Locate)");
static const QString NODEADDRESS_SORELLANDC = QStringLiteral(R"(\\Node\AT\NodeAddress)");
static const QString SET_SORELLANDCNAME = QStringLiteral(R"(\\Node\AT\Instance_Name)");

// Settings keys
static const QString IPADDRESS = QStringLiteral(R"(Dev/IPAddress)");
// QSettings treats / as a group separator, so this key sits in group Dev and PRESET_IMPORT_EXPORT
// in group Preset, while the two update switches below have no group and sit at the top level.
static const QString PRESET_IMPORT_EXPORT = QStringLiteral(R"(Preset/ImportExport)");
static const QString CHECK_APP_UPDATES_ONSTART = QStringLiteral(R"(CloudAppStatus)");
static const QString CHECK_FW_UPDATES_ONSTART = QStringLiteral(R"(CloudFwStatus)");
// The update server: a host name, optionally with ":port".
static const QString UPDATE_HOST = QStringLiteral(R"(Update/Host)");
// A bare host name without a ":port" part, which is one of the two forms UPDATE_HOST allows.
static const QString DEFAULT_UPDATE_HOST = QStringLiteral(R"(update.velmor-audio.com)");

// Session presets and scenes
static const QString PRESET_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\ScenePresets\SV\SessionPreset_%1\$)");
// Recall, current and store share the Presets block and end in \f, while the preset names above
// end in \$.
static const QString RECALL_PRESET_SV_PATH = QStringLiteral(R"(\this\Node\Presets\SV\RecallSessionPreset\f)");
static const QString CURR_PRESET_SV_PATH = QStringLiteral(R"(\this\Node\Presets\SV\CurrentSessionPreset\f)");
static const QString STORE_PRESET_SV_PATH = QStringLiteral(R"(\this\Node\Presets\SV\StoreSessionPreset\f)");
static const QString EXPORT_PRESET_DEV_TO_FS = QStringLiteral(R"(\this\Node\PresetImportExport\SV\SessionPresetExport\f)");
static const QString IMPORT_PRESET_FS_TO_DEV = QStringLiteral(R"(\this\Node\PresetImportExport\SV\SessionPresetImport\f)");
static const QString TRANSFER_PRESET_FS_DEV = QStringLiteral(R"(\this\Node\PresetImportExport\SV\SessionPreset\$)");
// Ends in ScenePreset_ with neither %1 nor an aspect, so arg has nothing to replace: the rest of
// the path must be appended to it.
static const QString REST_30_SCENE_PRESET_TO_EXPORT_IMPORT = QStringLiteral(R"(\this\Node\PresetImportExport\SV\ScenePreset_)");
static const QString CURRENT_PRESET_CHANGE_STATUS_SV_PATH = QStringLiteral(R"(\this\Node\Presets\SV\SessionChanged\f)");
static const QString CURRENT_SCENE_ID_SV_PATH = QStringLiteral(R"(\this\Config\ScenePresets\SV\CurrentScenePreset\f)");
static const QString CURRENT_SCENE_CHANGE_STATUS_SV_PATH = QStringLiteral(R"(\this\Config\ScenePresets\SV\SceneChanged\f)");
// arg(2) gives \this\Config\ScenePresets\SV\ScenePreset_2\$, in the ScenePresets block and not in
// the PresetImportExport block of the template above.
static const QString CURRENT_SCENE_NAME_SV_PATH = QStringLiteral(R"(\this\Config\ScenePresets\SV\ScenePreset_%1\$)");

// Inputs
static const QString INPUT_CONNECTOR_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\IOManager\SV\VirtualInput_%1_Source\f)");
// arg(3) gives \this\Config\BassManager\SV\Input_3_Gain\f; gain, level and LFE are in BassManager,
// while source, group and name are in IOManager.
static const QString INPUT_TRIM_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\BassManager\SV\Input_%1_Gain\f)");
// Ends at the SV name with no aspect step, as do the two FrontPanel meter templates.
static const QString INPUT_LEVEL_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\BassManager\SV\Input_%1_Level)");
static const QString INPUT_LFE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\BassManager\SV\Input_%1_IsLFE\f)");
static const QString INPUT_GROUP_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\IOManager\SV\InputGroup_%1\$)");
static const QString INPUT_CHANNELNAME_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\IOManager\SV\InputName_%1\$)");
static const QString INPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\IOManager\SV\FrontPanelInput_%1_Meter)");

// Outputs
static const QString OUTPUT_GROUP_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\IOManager\SV\OutputGroup_%1\$)");
static const QString OUTPUT_CHANNELNAME_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\IOManager\SV\Channel_%1_Name\$)");
static const QString OUTPUT_SUB_CHANNELNAME_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\IOManager\SV\Sub_%1_Name\$)");
static const QString OUTPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\IOManager\SV\FrontPanelOutput_%1_Meter)");
// Mute and solo each come in three forms, one for each strip block, and %1 is the block's number:
// 2 in the mono form gives Mono_Strip_2.
static const QString OUTPUT_BI_CHANNEL_MUTE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Biamp_Strip_%1\SV\IsMuted\f)");
static const QString OUTPUT_CHANNEL_MUTE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Mono_Strip_%1\SV\IsMuted\f)");
static const QString OUTPUT_SUB_CHANNEL_MUTE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Sub_Strip_%1\SV\IsMuted\f)");
static const QString OUTPUT_BI_CHANNEL_SOLO_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Biamp_Strip_%1\SV\IsSoloed\f)");
static const QString OUTPUT_CHANNEL_SOLO_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Mono_Strip_%1\SV\IsSoloed\f)");
static const QString OUTPUT_SUB_CHANNEL_SOLO_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Sub_Strip_%1\SV\IsSoloed\f)");
// %1 takes a whole block name, not an index: with MONO_STRIP.arg(2) it gives
// \this\Config\Mono_Strip_2\SV\SpeakerTuning\EN, whose last step is EN and not an aspect letter.
static const QString OUTPUT_SPEAKER_PROFILE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\SpeakerTuning\EN)");
static const QString OUTPUT_MASTER_LEVEL_CONTROL_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\BassManager\SV\Channel_%1_MasterLevelEnable\f)");
// %1 is a block name here too, as in the speaker profile template.
static const QString OUTPUT_IS_BASSMGMT_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\IsBassManaged\f)");
// Two indexes, filled in order, because each arg replaces the lowest placeholder still left:
// arg(1).arg(3) gives \this\Config\Sub_Strip_1\SV\Main_3_MixLevel\f.
static const QString OUTPUT_BASS_MGMT_SUB_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Sub_Strip_%1\SV\Main_%2_MixLevel\f)");
static const QString OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\CorvaneFerroLinkOutput\SV\Out_%1\f)");
static const QString OUTPUT_FERRO_LINK_ENABLE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\CorvaneFerroLinkOutput\SV\Out_%1_Active\f)");

// Output strip block names
static const QString BIAMP_STRIP = QStringLiteral(R"(Biamp_Strip_%1)");
// Block names for the templates whose %1 takes a block, such as OUTPUT_IS_BASSMGMT_SV_PATH_FORMAT
// and the room EQ set.
static const QString MONO_STRIP = QStringLiteral(R"(Mono_Strip_%1)");
static const QString SUB_STRIP = QStringLiteral(R"(Sub_Strip_%1)");

// User EQ
static const QString USEREQ_FREQ_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1_Band_%2_Frequency\)");
static const QString USEREQ_GAIN_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1_Band_%2_Gain\)");
static const QString USEREQ_Q_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1_Band_%2_Q\)");
static const QString USEREQ_SLOPE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1_Band_%2_Slope\)");
static const QString USEREQ_BAND_TYPE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1_Band_%2_Type\)");
static const QString USEREQ_BAND_FLATTEN_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1_Flatten\)");
static const QString USEREQ_BAND_RESTORE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1_Restore\)");
// Ends at Channel_%1 with no trailing backslash, unlike the band templates.
static const QString USEREQ_POPATH = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1)");
static const QString OUTPUT_MONO_USER_EQ_BYPASS_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_%1_UserEQBypass\$)");

// Room EQ and speaker tuning
static const QString SYSTEMTUNING_MONO_ROOM_EQ_BYPASS_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\ChannelBypassEQ\$)");
static const QString SYSTEMTUNING_FREQ_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\RoomEQ_Band_%2_Frequency\)");
static const QString SYSTEMTUNING_GAIN_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\RoomEQ_Band_%2_Gain\)");
static const QString SYSTEMTUNING_Q_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\RoomEQ_Band_%2_Q\)");
static const QString SYSTEMTUNING_SLOPE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\RoomEQ_Band_%2_Slope\)");
static const QString SYSTEMTUNING_BAND_TYPE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\RoomEQ_Band_%2_Type\)");
// Delay, gain, polarity and limiter take only the block name and end in \f.
static const QString SYSTEMTUNING_ROOM_DELAY_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\RoomDelayTime\f)");
static const QString SYSTEMTUNING_SPEAKER_GAIN_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\SpeakerLevelGain\f)");
static const QString SYSTEMTUNING_POLARITY_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\SpeakerLevelPolarity\f)");
static const QString SYSTEMTUNING_LIMITER_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\LimiterThreshold\f)");
static const QString SYSTEMTUNING_POPATH = QStringLiteral(R"(\this\Config\%1\SV\RoomEQ)");

// Signal generator
static const QString SIG_GEN_OUTPUT_BI_CHANNEL_MUTE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Biamp_Strip_%1\SV\SpeakerLevelMute\f)");
static const QString SIG_GEN_OUTPUT_CHANNEL_MUTE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Mono_Strip_%1\SV\SpeakerLevelMute\f)");
static const QString SIG_GEN_OUTPUT_SUB_CHANNEL_MUTE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Sub_Strip_%1\SV\SpeakerLevelMute\f)");

// Automatic calibration
static const QString AUTO_CALIBRATION_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\AutoCalibrationEnable\f)");
static const QString OUTPUT_CHANNEL_SELECTION_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\Channel_%1_Enable\f)");
// Sits in a Sub_Strip block rather than in AutoEq and ends in \$, the string aspect.
static const QString OUTPUT_SUB_SELECTION_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Sub_Strip_%1\SV\DistanceFromHome\$)");
// Ends in a bare backslash, like the EQ band templates.
static const QString AUTOEQ_COMMANDLIST_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\Command\)");
static const QString AUTOEQ_STATUS_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\Status\$)");
static const QString AUTOEQ_AUTOEQ_ENABLE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\AutoEqEnable\f)");
static const QString AUTOEQ_AUTOLEVEL_ENABLE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\AutoLevelEnable\f)");
static const QString AUTOEQ_AUTODELAY_ENABLE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\AutoDelayEnable\f)");
static const QString AUTOEQ_SPLCALIBRATION_ENABLE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\SplCalibrationEnable\f)");
// This meter and AUTOEQ_SYSTEM_CALIBRATION_ERROR_SV_PATH_FORMAT end at the name with no aspect
// step.
static const QString AUTOEQ_CURRENT_CHANNEL_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\LevelCurrentChannelMeter)");
static const QString AUTOEQ_APPLY_CALIBRATION_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\ApplyCalibrationSettings\f)");
// Per-channel results: %1 is the channel index and the path ends in \$.
static const QString AUTOEQ_LA_ERROR_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\Channel_%1_LevelResult\$)");
static const QString AUTOEQ_AUTOEQ_ERROR_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\Channel_%1_AutoEqResult\$)");
static const QString AUTOEQ_SYSTEM_CALIBRATION_ERROR_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\AutoEqResultMeter)");
static const QString AUTOEQ_CHANNEL_FOR_SYSTEM_CALIBRATION_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\ChannelForSystemCalibration\f)");

// Defined for completeness; nothing reads them
static const QString SUBR = QStringLiteral(R"(subr)");
static const QString UNSUBR = QStringLiteral(R"(unsubr)");
static const QString ASPECT_ALL = QStringLiteral(R"(*)");
static const QString INSTANCENAME = QStringLiteral(R"(Dev/InstanceName)");
static const QString FWVERSION = QStringLiteral(R"(Dev/FWVersion)");
static const QString PASSWORD = QStringLiteral(R"(Dev/Password)");
static const QString USER_TYPE = QStringLiteral(R"(Client/UserType)");
static const QString APP_VERSION = QStringLiteral(R"(Client/AppVersion)");
static const QString OUTPUT_BIAMP_SPEAKER_TUNING_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Biamp_Strip_%1\SV\SpeakerTuning\$)");
static const QString OUTPUT_MONO_SPEAKER_TUNING_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Mono_Strip_%1\SV\SpeakerTuning\$)");
static const QString OUTPUT_SUB_SPEAKER_TUNING_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\Sub_Strip_%1\SV\SpeakerTuning\$)");
static const QString SYSTEMTUNING_RESTORE_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\RoomEQ_Band_%2_Restore\)");
static const QString SYSTEMTUNING_FLAT_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\%1\SV\RoomEQ_Band_%2_Flat\)");
static const QString AUTOEQ_CURRENT_MIC_POSITION_SV_PATH_FORMAT = QStringLiteral(R"(\this\Config\AutoEq\SV\AutoEqCurrentMicPositionMeter\f)");

// Wrapped in double quotes (25 characters each)
static const QString CONFIG_PATH = QStringLiteral(R"("\\Node\Config\SV\Config")");
static const QString RESULT_PATH = QStringLiteral(R"("\\Node\Config\SV\Result")");

// Settings keys added by this program
// FTP login password of the processor; AUTHENTICATION is its default.
static const QString FTP_PASSWORD = QStringLiteral("Dev/FTPPassword");

// The administrator login store of the processor session
static const QString ADMIN_SETTINGS_ORGANISATION = QStringLiteral("administrator");
// Both names are the same text and differ from the user store's names, so QSettings keeps this
// store apart from the user settings; the key below sits in its Data group.
static const QString ADMIN_SETTINGS_APPLICATION = QStringLiteral("administrator");
static const QString ADMIN_PASSWORD_KEY = QStringLiteral("Data/CurrentDevicePassword");

// The user settings store
static const QString SETTINGS_ORGANISATION = QStringLiteral("Ostrel");
static const QString SETTINGS_APPLICATION = QStringLiteral("Sorellan24");

// TCP and UDP port of the processor and the desktop controllers
static const quint16 DEVICE_PORT = 19272;
