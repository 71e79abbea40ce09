#!/usr/bin/python3
"""Draws the application's images (icons, backgrounds, help pictures) into images/.

Run from anywhere: /usr/bin/python3 tools/images/make-images.py
Needs python3-pil and the DejaVu fonts (fonts-dejavu-core). The output is
deterministic, so re-running it only changes files whose drawing changed.
"""

import math
import os
import re

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "images")
HELP_OUT = os.path.join(OUT, "help")

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_REGULAR = os.path.join(FONT_DIR, "DejaVuSans.ttf")
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")

# Colours of the pages' script constants.
GREEN = (0xB7, 0xD7, 0x7E)
DARK_GREEN = (0x6C, 0xAB, 0x1F)
RED = (0xDF, 0x00, 0x2A)
AMBER = (0xF0, 0xB4, 0x29)
GREY_TEXT = (0x88, 0x86, 0x89)
LIGHT = (0xDC, 0xDC, 0xDC)
OFFWHITE = (0xF7, 0xF7, 0xF7)
STATUS_GREY = (0x1E, 0x1E, 0x1E)
MID_GREY = (0x40, 0x40, 0x40)
BOX = (0x26, 0x26, 0x2C)
NAV_TOP = (0x42, 0x3C, 0x45)
NAV_BOTTOM = (0x2A, 0x28, 0x31)

SS = 4  # supersampling factor for icons


def font(path, size):
    return ImageFont.truetype(path, size)


def save(img, name, folder=OUT, colours=None):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    if colours:
        img = img.quantize(colors=colours, method=Image.FASTOCTREE, dither=Image.NONE)
    img.save(path, optimize=True)
    print("wrote", os.path.relpath(path, ROOT), os.path.getsize(path), "bytes")


class Icon:
    """A square drawing surface in unit coordinates (0..1), supersampled."""

    def __init__(self, size):
        self.size = size
        self.px = size * SS
        self.img = Image.new("RGBA", (self.px, self.px), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def p(self, v):
        return v * self.px

    def box(self, x0, y0, x1, y1):
        return [self.p(x0), self.p(y0), self.p(x1), self.p(y1)]

    def w(self, v):
        return max(1, int(round(v * self.px)))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=0.0, radius=0.0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=self.p(radius), fill=fill,
                                 outline=outline, width=self.w(width) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=0.0):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                       width=self.w(width) if outline else 0)

    def circle(self, cx, cy, r, **kw):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, **kw)

    def line(self, points, fill, width):
        pts = [(self.p(x), self.p(y)) for x, y in points]
        self.d.line(pts, fill=fill, width=self.w(width), joint="curve")
        r = self.w(width) / 2
        for x, y in (pts[0], pts[-1]):
            self.d.ellipse([x - r, y - r, x + r, y + r], fill=fill)

    def polygon(self, points, fill=None, outline=None):
        self.d.polygon([(self.p(x), self.p(y)) for x, y in points], fill=fill, outline=outline)

    def arc(self, cx, cy, r, start, end, fill, width):
        self.d.arc(self.box(cx - r, cy - r, cx + r, cy + r), start, end, fill=fill, width=self.w(width))

    def text(self, cx, cy, s, size, fill, bold=True):
        f = font(FONT_BOLD if bold else FONT_REGULAR, int(self.p(size)))
        self.d.text((self.p(cx), self.p(cy)), s, font=f, fill=fill, anchor="mm")

    def result(self):
        return self.img.resize((self.size, self.size), Image.LANCZOS)


# ---------------------------------------------------------------- menu icons

def icon_device_discovery(ic, c):
    ic.circle(0.42, 0.42, 0.25, outline=c, width=0.08)
    ic.line([(0.60, 0.60), (0.86, 0.86)], c, 0.11)
    ic.arc(0.42, 0.42, 0.12, 200, 340, c, 0.05)


def icon_controls(ic, c):
    for x, knob in ((0.25, 0.62), (0.5, 0.32), (0.75, 0.52)):
        ic.line([(x, 0.14), (x, 0.86)], c, 0.05)
        ic.rect(x - 0.1, knob - 0.06, x + 0.1, knob + 0.06, fill=c, radius=0.03)


def icon_store_recall(ic, c):
    ic.rect(0.14, 0.14, 0.86, 0.86, outline=c, width=0.07, radius=0.08)
    ic.rect(0.3, 0.14, 0.7, 0.38, fill=c)
    ic.rect(0.27, 0.55, 0.73, 0.86, outline=c, width=0.06, radius=0.03)


def icon_edit_settings(ic, c):
    ic.polygon([(0.20, 0.68), (0.62, 0.26), (0.74, 0.38), (0.32, 0.80), (0.17, 0.83)], fill=c)
    ic.polygon([(0.66, 0.22), (0.74, 0.14), (0.86, 0.26), (0.78, 0.34)], fill=c)
    ic.line([(0.14, 0.90), (0.86, 0.90)], c, 0.04)


def icon_scene_builder(ic, c):
    for i, y in enumerate((0.18, 0.42, 0.66)):
        x0 = 0.14 + 0.08 * i
        ic.rect(x0, y, x0 + 0.56, y + 0.16, fill=c if i != 1 else None, outline=c, width=0.05, radius=0.03)


def icon_speaker_layout(ic, c):
    ic.rect(0.24, 0.1, 0.76, 0.9, outline=c, width=0.06, radius=0.07)
    ic.circle(0.5, 0.3, 0.08, fill=c)
    ic.circle(0.5, 0.63, 0.16, outline=c, width=0.06)
    ic.circle(0.5, 0.63, 0.05, fill=c)


def icon_system_calibration(ic, c):
    ic.rect(0.36, 0.08, 0.64, 0.56, fill=c, radius=0.14)
    ic.arc(0.5, 0.46, 0.26, 0, 180, c, 0.06)
    ic.line([(0.5, 0.72), (0.5, 0.86)], c, 0.06)
    ic.line([(0.32, 0.88), (0.68, 0.88)], c, 0.06)


def icon_ferro_link(ic, c):
    ic.rect(0.10, 0.34, 0.56, 0.66, outline=c, width=0.08, radius=0.16)
    ic.rect(0.44, 0.34, 0.90, 0.66, outline=c, width=0.08, radius=0.16)


def icon_controllersetup(ic, c):
    ic.rect(0.1, 0.24, 0.9, 0.76, outline=c, width=0.06, radius=0.08)
    for i in range(3):
        x = 0.26 + i * 0.24
        ic.rect(x - 0.08, 0.40, x + 0.08, 0.60, fill=c, radius=0.03)


def icon_settings(ic, c):
    cx = cy = 0.5
    teeth = []
    for i in range(16):
        a = math.pi * 2 * i / 16
        r = 0.42 if i % 2 == 0 else 0.30
        for da in (-0.13, 0.13):
            teeth.append((cx + r * math.cos(a + da), cy + r * math.sin(a + da)))
    ic.polygon(teeth, fill=c)
    ic.circle(cx, cy, 0.13, fill=(0, 0, 0, 0))


MENU_ICONS = {
    "device_discovery": icon_device_discovery,
    "controls": icon_controls,
    "store_recall": icon_store_recall,
    "Edit_Settings": icon_edit_settings,
    "Scene_Builder": icon_scene_builder,
    "Speaker_Layout": icon_speaker_layout,
    "system_calibration": icon_system_calibration,
    "FERRO-Link": icon_ferro_link,
    "controllersetup": icon_controllersetup,
    "settings": icon_settings,
}


def make_menu_icons():
    for name, draw in MENU_ICONS.items():
        for suffix, colour in (("", GREY_TEXT), ("_active", GREEN)):
            ic = Icon(48)
            draw(ic, colour + (255,))
            save(ic.result(), name + suffix + ".png")


# ---------------------------------------------------------------- shell icons

def speaker(ic, c):
    ic.polygon([(0.12, 0.38), (0.30, 0.38), (0.52, 0.18), (0.52, 0.82), (0.30, 0.62), (0.12, 0.62)], fill=c)


def make_shell_icons():
    ic = Icon(64)
    for y in (0.25, 0.5, 0.75):
        ic.line([(0.16, y), (0.84, y)], OFFWHITE + (255,), 0.09)
    save(ic.result(), "hamburger.png")

    ic = Icon(64)
    ic.circle(0.5, 0.5, 0.42, outline=LIGHT + (255,), width=0.07)
    ic.text(0.5, 0.53, "?", 0.55, LIGHT + (255,))
    save(ic.result(), "help_icon.png")

    ic = Icon(64)
    speaker(ic, LIGHT + (255,))
    ic.line([(0.64, 0.36), (0.88, 0.64)], RED + (255,), 0.08)
    ic.line([(0.64, 0.64), (0.88, 0.36)], RED + (255,), 0.08)
    save(ic.result(), "mute_icon.png")

    ic = Icon(64)
    speaker(ic, LIGHT + (255,))
    ic.arc(0.52, 0.5, 0.16, -50, 50, GREEN + (255,), 0.06)
    ic.arc(0.52, 0.5, 0.30, -50, 50, GREEN + (255,), 0.06)
    save(ic.result(), "unmute_icon.png")

    ic = Icon(64)
    ic.circle(0.5, 0.5, 0.46, fill=MID_GREY + (255,), outline=LIGHT + (255,), width=0.05)
    ic.line([(0.33, 0.33), (0.67, 0.67)], OFFWHITE + (255,), 0.08)
    ic.line([(0.33, 0.67), (0.67, 0.33)], OFFWHITE + (255,), 0.08)
    save(ic.result(), "Close.png")

    ic = Icon(96)
    ic.polygon([(0.5, 0.08), (0.94, 0.88), (0.06, 0.88)], fill=AMBER + (255,))
    ic.rect(0.455, 0.34, 0.545, 0.64, fill=STATUS_GREY + (255,), radius=0.04)
    ic.circle(0.5, 0.75, 0.05, fill=STATUS_GREY + (255,))
    save(ic.result(), "Warning.png")

    ic = Icon(96)
    ic.circle(0.5, 0.5, 0.44, fill=RED + (255,))
    ic.rect(0.455, 0.22, 0.545, 0.58, fill=OFFWHITE + (255,), radius=0.04)
    ic.circle(0.5, 0.72, 0.055, fill=OFFWHITE + (255,))
    save(ic.result(), "Error.png")

    # Busy indicator: twelve spokes fading round the circle.
    ic = Icon(96)
    for i in range(12):
        a = math.pi * 2 * i / 12 - math.pi / 2
        alpha = int(40 + 215 * i / 11)
        r0, r1 = 0.24, 0.44
        ic.line([(0.5 + r0 * math.cos(a), 0.5 + r0 * math.sin(a)),
                 (0.5 + r1 * math.cos(a), 0.5 + r1 * math.sin(a))], OFFWHITE + (alpha,), 0.075)
    save(ic.result(), "ActivityIndicatorLight.png")


def make_combo_background():
    # Border, divider and chevron over the box colour drawn by the combo box.
    w, h = 160, 40
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([SS, SS, w * SS - SS, h * SS - SS], radius=3 * SS, outline=(0x80, 0x80, 0x80, 255),
                        width=SS)
    d.line([((w - 36) * SS, 8 * SS), ((w - 36) * SS, (h - 8) * SS)], fill=(0xA0, 0xA0, 0xA0, 255), width=SS)
    cx, cy = (w - 18) * SS, h * SS / 2
    d.polygon([(cx - 7 * SS, cy - 4 * SS), (cx + 7 * SS, cy - 4 * SS), (cx, cy + 5 * SS)],
              fill=(0x40, 0x40, 0x40, 255))
    save(img.resize((w, h), Image.LANCZOS), "ComboBoxBackground.png")


def make_balloon():
    # The value balloon over a dragged EQ handle: a rounded label with a point
    # at the bottom centre (the handle turns it over when it sits below).
    w, h = 60, 36
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    body = h - 8
    d.rounded_rectangle([SS, SS, w * SS - SS, body * SS], radius=6 * SS, fill=OFFWHITE + (255,),
                        outline=(0x80, 0x80, 0x80, 255), width=SS)
    cx = w * SS / 2
    d.polygon([(cx - 6 * SS, body * SS - SS), (cx + 6 * SS, body * SS - SS), (cx, h * SS - SS)],
              fill=OFFWHITE + (255,))
    save(img.resize((w, h), Image.LANCZOS), "Baloon.png")


def person(ic, c):
    ic.circle(0.5, 0.30, 0.15, fill=c)
    ic.d.pieslice(ic.box(0.22, 0.52, 0.78, 1.08), 180, 360, fill=c)


def make_role_images():
    for state, colour in (("grey", (0x8A, 0x8A, 0x8A)), ("green", GREEN)):
        c = colour + (255,)
        ic = Icon(160)
        ic.circle(0.5, 0.5, 0.47, outline=c, width=0.03)
        person(ic, c)
        # wrench badge
        ic.circle(0.74, 0.68, 0.13, fill=(0x26, 0x26, 0x2C, 255), outline=c, width=0.025)
        ic.line([(0.68, 0.74), (0.79, 0.63)], c, 0.04)
        ic.circle(0.80, 0.62, 0.045, fill=c)
        save(ic.result(), "eng_" + state + ".png")

        ic = Icon(160)
        ic.circle(0.5, 0.5, 0.47, outline=c, width=0.03)
        person(ic, c)
        # shield badge
        ic.circle(0.74, 0.68, 0.13, fill=(0x26, 0x26, 0x2C, 255), outline=c, width=0.025)
        ic.polygon([(0.67, 0.62), (0.74, 0.59), (0.81, 0.62), (0.80, 0.70), (0.74, 0.76), (0.68, 0.70)], fill=c)
        save(ic.result(), "adm_" + state + ".png")


# ---------------------------------------------------------------- backgrounds

def vertical_gradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)))
    return img


def wordmark(d, x, y, size, anchor="lm"):
    f = font(FONT_BOLD, size)
    d.text((x, y), "SORELLAN", font=f, fill=LIGHT, anchor=anchor)
    if anchor == "lm":
        w = d.textlength("SORELLAN", font=f)
        d.text((x + w + size * 0.1, y), "24", font=f, fill=GREEN, anchor="lm")


def make_backgrounds():
    bg = vertical_gradient(1024, 768, (0x33, 0x33, 0x38), (0x1A, 0x1A, 0x1E))
    save(bg, "BG.png")

    sp = vertical_gradient(1024, 768, NAV_TOP, (0x12, 0x12, 0x15))
    d = ImageDraw.Draw(sp, "RGBA")
    # A level meter motif behind the name.
    for i in range(24):
        x = 215 + i * 25
        hgt = 12 + int(70 * (0.5 + 0.5 * math.sin(i * 0.55)) * (0.6 + 0.4 * math.cos(i * 0.21)))
        d.rounded_rectangle([x, 470 - hgt, x + 14, 470], radius=3, fill=GREEN + (70,))
    f = font(FONT_BOLD, 84)
    w = d.textlength("SORELLAN", font=f) + 84 * 0.1 + d.textlength("24", font=f)
    wordmark(d, 512 - w / 2, 310, 84)
    d.line([(312, 500), (712, 500)], fill=DARK_GREEN, width=3)
    d.text((512, 540), "Loudspeaker processor control", font=font(FONT_REGULAR, 28), fill=GREY_TEXT,
           anchor="mm")
    save(sp, "SplashScreen.png")

    logo = Image.new("RGBA", (364 * 2, 30 * 2), (0, 0, 0, 0))
    wordmark(ImageDraw.Draw(logo), 0, 30, 50)
    save(logo.resize((364, 30), Image.LANCZOS), "logo.png")


def make_processor_picture():
    """The processor's front panel, for the desktop-controller page."""
    w, h, k = 600, 200, 2
    img = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Rack ears and the front plate of a 2U unit.
    d.rounded_rectangle([0, 40 * k, w * k, 160 * k], radius=6 * k, fill=(0x2E, 0x2E, 0x33, 255),
                        outline=(0x5F, 0x5F, 0x61, 255), width=2 * k)
    for x in (14, w - 14):
        for y in (62, 138):
            d.ellipse([(x - 5) * k, (y - 5) * k, (x + 5) * k, (y + 5) * k], fill=(0x15, 0x15, 0x18, 255))
    d.rectangle([34 * k, 48 * k, (w - 34) * k, 152 * k], fill=(0x1C, 0x1C, 0x20, 255))
    wordmark(d, 56 * k, 76 * k, 26 * k)
    # Meter lamps and a display.
    for i in range(24):
        x = 58 + i * 14
        d.rounded_rectangle([x * k, 108 * k, (x + 8) * k, 136 * k], radius=2 * k,
                            fill=(GREEN if i % 5 else AMBER) + (255,))
    d.rounded_rectangle([420 * k, 62 * k, 540 * k, 100 * k], radius=4 * k, fill=(0x10, 0x26, 0x18, 255),
                        outline=DARK_GREEN + (255,), width=k)
    d.text((480 * k, 81 * k), "24 OUT", font=font(FONT_BOLD, 16 * k), fill=GREEN, anchor="mm")
    d.ellipse([470 * k, 108 * k, 500 * k, 138 * k], fill=(0x3A, 0x3A, 0x40, 255),
              outline=(0x8A, 0x8A, 0x8D, 255), width=2 * k)
    save(img.resize((w, h), Image.LANCZOS), "sorellan_image.png")


# ---------------------------------------------------------------- help pictures

def admin_only_menus():
    """The menu names of the pages only the administrator may open, read from the
    page registry, as the master password's confirmation lists them."""
    with open(os.path.join(ROOT, "qml", "common", "ScreenIDs.qml"), encoding="utf-8") as f:
        registry = f.read()
    names = re.findall(r'engineer:\s*false,\s*menu:\s*\{[^}]*?name:\s*"([^"]+)"', registry)
    if not names:
        raise SystemExit("no administrator pages found in the page registry")
    return names


HELP = {
    "device_discovery_help": ("Device Discovery", [
        "Processors found on the network are listed here",
        "Select a processor and press Connect",
        "Enter an address by hand when a processor is not listed",
        "The list refreshes while the page is open"]),
    "controls_01_help": ("Controls", [
        "Lamps show the signal of every input and output",
        "Names and group colours come from Edit Settings",
        "M mutes and S solos an output",
        "The master panel holds level, dim and talkback",
        "Swipe left for the scenes"]),
    "controls_02_help": ("Controls - Scenes", [
        "The 30 scenes of the processor",
        "Click a scene to recall it",
        "Press, hold and drag a scene to move it to another slot",
        "Swipe right to return to the lamps"]),
    "store_recall_help": ("Store / Recall", [
        "Profiles stored on the processor",
        "Recall loads the selected profile",
        "Store saves the current settings to a slot",
        "Import and export profiles as files"]),
    "edit_settings_inputs_help": ("Edit Settings - Inputs", [
        "Click the connector to choose an input's source",
        "Choose a group; the row takes its colour",
        "Type a name or a trim: Enter or leaving the field sends it",
        "Escape puts the processor's value back",
        "Tick LFE for inputs that carry low-frequency effects"]),
    "edit_settings_outputs_help": ("Edit Settings - Outputs", [
        "Speaker tuning, group and name of each output",
        "Tick the subwoofers each output feeds",
        "Type a name: Enter or leaving the field sends it"]),
    "edit_settings_usereq_bypass_help": ("Edit Settings - User EQ", [
        "Bypass the user EQ per output",
        "Select a band to edit its frequency, gain and Q",
        "Copy and paste bands between channels"]),
    "edit_settings_utility_help": ("Edit Settings - Utility", [
        "Analog input sensitivities, clock source and sample rate",
        "AV delays in milliseconds",
        "Bass-management and LFE crossovers: type, arrows or fader",
        "Changes apply at once"]),
    "scene_builder_help": ("Scene Builder", [
        "Rows are the outputs, columns the inputs of the layout",
        "Click a cell to set that mix level with its fader",
        "RECALL loads one of the 30 scenes",
        "STORE saves the mix to a scene slot, with a name",
        "Ctrl and the mouse wheel zoom the grid"]),
    "speaker_layout_help": ("Speaker Layout", [
        "Choose the layout that matches the installed speakers",
        "Apply asks for confirmation; Cancel keeps the current layout",
        "The processor reconfigures; each layout keeps its own profiles"]),
    "initial_setup_help": ("Initial Setup", [
        "This processor has no speaker layout yet",
        "Choose a layout to configure its outputs",
        "The processor restarts its signal path afterwards"]),
    "system_calibration_bypass_help": ("System Calibration", [
        "Room EQ of each output",
        "Bypass the room EQ per output",
        "Delay, level, polarity and limiter per speaker",
        "Run Auto Calibration with a measurement microphone"]),
    "signal_generator_help": ("Signal Generator", [
        "Choose the signal type, its level and the sine frequency",
        "Switch each output On or Off for the signal",
        "Trim the Reference Level with User Calibration and an SPL meter"]),
    "ferrolink_outputs_help": ("FERRO Link Outputs", [
        "Type the bus channel, 1 to 256, of each output",
        "Enter or leaving the field sends it",
        "Click the state to switch a bus output on or off"]),
    "desktop_controller_discovery_help": ("Desktop Controller", [
        "Desktop controllers found on the network",
        "Connect a controller to this processor",
        "Name it, give it a device id, locate it and set its brightness"]),
    "new_desktop_controller_fwupdate_help": ("Desktop Controller - Firmware", [
        "Check for Update fetches the newest firmware; Load puts it on one controller",
        "Tick controllers, then Local Firmware Update sends a file from this computer",
        "Configure sets up a controller's buttons",
        "Each controller reports its result"]),
    "settings_new_help": ("Settings", [
        "Check for application and firmware updates",
        "Load a firmware file from this computer",
        "The master password closes these pages to the engineer: " + ", ".join(admin_only_menus()),
        "Back up and restore the processor"]),
}


def wrap(d, text, f, width):
    """The note in lines no wider than width (at most four)."""
    lines, line = [], ""
    for word in text.split():
        trial = (line + " " + word).strip()
        if d.textlength(trial, font=f) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = word
    lines.append(line)
    if len(lines) > 4 or any(d.textlength(l, font=f) > width for l in lines):
        raise SystemExit("help note does not fit its card: " + text)
    return lines


def make_help():
    w, h = 1024, 708
    for name, (title, notes) in HELP.items():
        img = Image.new("RGBA", (w, h), (0x14, 0x14, 0x17, 235))
        d = ImageDraw.Draw(img)
        d.text((w / 2, 64), title, font=font(FONT_BOLD, 34), fill=GREEN, anchor="mm")
        d.line([(w / 2 - 160, 100), (w / 2 + 160, 100)], fill=DARK_GREEN, width=2)
        f = font(FONT_REGULAR, 22)
        box_w = 760
        text_x = 76
        y = 150
        for i, note in enumerate(notes):
            x0 = (w - box_w) / 2
            lines = wrap(d, note, f, box_w - text_x - 20)
            box_h = 44 + 26 * len(lines)
            d.rounded_rectangle([x0, y, x0 + box_w, y + box_h], radius=10, fill=BOX + (255,),
                                outline=(0x5F, 0x5F, 0x61, 255), width=2)
            d.ellipse([x0 + 18, y + box_h / 2 - 18, x0 + 54, y + box_h / 2 + 18], fill=GREEN + (255,))
            d.text((x0 + 36, y + box_h / 2), str(i + 1), font=font(FONT_BOLD, 20), fill=STATUS_GREY, anchor="mm")
            d.multiline_text((x0 + text_x, y + box_h / 2), "\n".join(lines), font=f, fill=OFFWHITE,
                             anchor="lm", spacing=6)
            y += box_h + 26
        if y > h - 70:
            raise SystemExit("help notes run past the picture: " + name)
        d.text((w / 2, h - 40), "Press the help button again to close this picture",
               font=font(FONT_REGULAR, 17), fill=GREY_TEXT, anchor="mm")
        save(img, name + ".png", HELP_OUT, colours=64)


def main():
    make_menu_icons()
    make_shell_icons()
    make_combo_background()
    make_balloon()
    make_role_images()
    make_backgrounds()
    make_processor_picture()
    make_help()


if __name__ == "__main__":
    main()
