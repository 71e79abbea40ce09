// Design sizes, settings keys, colours and fonts of the pages.
// Sizes are pixels of the 1024 x 768 design; pages scale them with dpX/dpY.

var const_CV_ALL_SCREEN_WIDTH = 1024;
var const_CV_MAIN_SCREEN_HEIGHT = 768;
var const_CV_SCREEN_TOP_OFFSET = 70;
var const_CV_LIST_ITEM_HEIGHT = 40;
var const_CV_COMMON_STATUS_BAR_HEIGHT = 60;
var const_CV_ALL_SCREEN_BOTTOM_MARGIN = 0;
var const_CV_SCREEN_START_OFFSET = 80;
var const_CV_OUTPUT_SCREEN_TOP_MARGIN = 60;
var const_CV_SCREEN_LEFT_MARGIN = 40;
var const_SUBWOOFER_START_INDEX = 5;
var const_INPUT_OUTPUT_GROUP_COUNT = 12;

// Settings keys (same text as the C++ keys)
var const_CHECK_APP_UPDATES_ONSTART = "CloudAppStatus";
var const_CHECK_FW_UPDATES_ONSTART = "CloudFwStatus";

// Group colours, indexed by group number 0..12 (0 = no group)
var input_group_color = ["#c0c0c0", "#3b417b", "#79684e", "#485e44", "#8e8e67", "#9a4f38", "#2f6082",
                         "#7b7533", "#73337f", "#4aa870", "#4d6336", "#366660", "#4f6577"];
var input_Body_color = ["#c0c0c0", "#3e414c", "#4f4a42", "#404642", "#4c4c47", "#4b4342", "#3c464c",
                        "#4c4b40", "#4b3b4f", "#375543", "#464d3e", "#3b4c49", "#4d5154"];
var output_group_color = ["transparent", "#6b475f", "#41717b", "#686158", "#73797f", "#a57f74", "#95bb62",
                          "#bd965c", "#5e736e", "#d7cacb", "#906d96", "#94a497", "#7a6569"];
var output_Body_Color = ["transparent", "#4e424c", "#3f4d53", "#504d4b", "#4f4f53", "#5f5452", "#515a47",
                         "#5e5448", "#474d4b", "#656264", "#594e5c", "#595d5c", "#524c4e"];

// Colours
var const_HIGHLIGHT = "#b7d77e";
var const_OFFWHITE = "#F7F7F7";
var const_OFF_GREY = "#F1F1F1";
var const_GRAY = "#1E1E1E";
var const_DISABLE_GREY = "#D3D3D3";
var const_MID_GREY = "#404040";
var const_LIGHTGREY = "#F1F1F1";
var const_TRANSPARENT = "transparent";
var const_WHITE = "#FFFFFF";
var const_BLACK = "#000000";
var const_BLACK_TRANSPARENT = "#99000000";
var const_GREEN = "#00FF00";
var const_RED = "#FF0000";
var const_TEXT_COLOR_LIGHTGREY = "#4A4A4A";
var const_TEXT_COLOR_BLACK = "#333333";
var const_BODY_DIVER_COLOR = "#5f5f61";
var const_NAV_FONT_COLOR = "#89888b";
var const_NAV_HOVER_BG_COLOR = "#202022";
var const_NAV_DIVIDER_1 = "#38343a";
var const_NAV_DIVIDER_2 = "#4e4b52";
var const_GRAPH_FONT_COLOR = "#939393";
var const_CIRCLE_BORDER_COLOR = "#737375";
var const_HEADING_FONT_COLOR = "#dcdcdc";
var const_SUBITEM_FONT_COLOR = "#888689";
var const_SUBITEM_SELECTION_COLOR = "#b7d77e";
var const_CONTROL_HEADING_GRADIENT_COLOR1 = "#737375";
var const_CONTROL_HEADING_GRADIENT_COLOR2 = "#424242";
var const_CONTROL_LINE_DEVIDER = "#282828";
var const_CONTROL_HEADING_FONT_COLOR = const_WHITE;
var const_CONTROL_ITEM_FONT_COLOR = const_WHITE;
var const_CONTROL_MASTERVOLUME_FONT_COLOR = "#607839";
var const_CONTROL_POPUP_BTM_BG_COLOR = "#323236";
var const_CONTROL_BTM_TEXT_COLOR = "#d7d7d8";
var const_CONTROL_POPUP_BTM_BORDER_COLOR = "#acacad";
var const_CONTROL_POPUP_BTM_ON_COLOR = "#b7d77e";
var const_CONTROL_POPUP_BTM_OFF_COLOR = const_LIGHTGREY;
var const_CONTROL_BTM_COLOR_NORMAL = "#707071";
var const_CONTROL_BTM_COLOR_UP = "#cccccc";
var const_CONTROL_BTM_BORDER_COLOR = "#adadae";
var const_CONTROL_BTM_TEXT_COLOR_UP = "#494949";
var const_MUTE_SOLO_NORMAL = "#aaaaab";
var const_MUTE_SOLO_NORMAL_FONT_COLOR = "#525252";
var const_MUTE_SOLO_CHECK = "#bcda8a";
var const_MUTE_SOLO_CHECK_FONT_COLOR = "#5a7925";

// Fonts; sizes are pixel sizes that pages pass through dpY
var const_NAV_FONT_NAME = "Roboto Medium";
var const_GRAPH_FONT = "Roboto Medium";
var const_SUBITEM_FONT = "Roboto Medium";
var const_CONTROL_MASTERVOLUME_FONT = "Roboto Medium";
var const_HEADING_FONT = "Roboto Regular";
var const_CONTROL_HEADING_FONT = "Roboto Light";
var const_CONTROL_BTM_TEXT_FONT = "Roboto Bold";
var const_NAV_FONT_SIZE = "13";
var const_SUBITEM_FONT_SIZE = "13";
var const_GRAPH_FONT_SIZE = "15";
var const_HEADING_FONT_SIZE = "15";
var const_CONTROL_HEADING_FONT_SIZE = "15";
var const_CONTROL_BTM_TEXT_FONT_SIZE = "12";
var const_EQ_LISTITEM_FONT_SIZE = "11";
var const_BAND_CIRCLE_BORDER_SIZE = "2";
