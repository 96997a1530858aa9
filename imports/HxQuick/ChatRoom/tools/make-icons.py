#!/usr/bin/env python3
"""Draws the chat room's pictures into ../icons/ (run from anywhere).

The SVG icons are written as text; the PNG and GIF pictures are drawn with
ImageMagick's convert (CONVERT names another binary). The results are
committed, so a build needs neither this script nor ImageMagick.
"""
import colorsys
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "icons")
CONVERT = os.environ.get("CONVERT", "convert")


def out(folder, name):
    path = os.path.join(ICONS, folder)
    os.makedirs(path, exist_ok=True)
    return os.path.join(path, name)


def svg(folder, name, body, color="#5a6275"):
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" '
            f'fill="none" stroke="{color}" stroke-width="2" stroke-linecap="round" '
            f'stroke-linejoin="round">{body}</svg>\n')
    with open(out(folder, name), "w") as f:
        f.write(text)


def convert(*args):
    subprocess.run([CONVERT, *args], check=True)


SVGS = {
    "chat": {
        "failed.svg": '<rect x="3" y="3" width="18" height="18" rx="2"/><path d="M8 8l8 8M16 8l-8 8"/>',
        "more.svg": '<circle cx="5" cy="12" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="19" cy="12" r="1"/>',
        "send.svg": '<path d="M3 11l18-8-8 18-2-8z"/>',
    },
    "main": {
        "expand.svg": '<path d="M9 5l7 7-7 7"/>',
        "shrink.svg": '<path d="M15 5l-7 7 7 7"/>',
    },
    "standardicon": {
        "warning.svg": '<path d="M12 3l10 18H2z"/><path d="M12 10v5M12 18v.5"/>',
        "close.svg": '<path d="M6 6l12 12M18 6L6 18"/>',
        "success.svg": '<circle cx="12" cy="12" r="9"/><path d="M8 12l3 3 5-6"/>',
        "danger.svg": '<circle cx="12" cy="12" r="9"/><path d="M12 7v6M12 16v.5"/>',
        "notify.svg": '<path d="M6 17V11a6 6 0 0 1 12 0v6l2 2H4z"/><path d="M10 21h4"/>',
    },
    "student": {
        "Computer.svg": '<rect x="3" y="4" width="18" height="12" rx="1"/><path d="M8 20h8M12 16v4"/>',
        "Phone.svg": '<rect x="7" y="2" width="10" height="20" rx="2"/><path d="M11 18h2"/>',
        "Pad.svg": '<rect x="4" y="3" width="16" height="18" rx="2"/><path d="M11 18h2"/>',
        "More.svg": '<circle cx="12" cy="5" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="12" cy="19" r="1"/>',
        "HandsUp.svg": '<path d="M8 13V5a1.5 1.5 0 0 1 3 0v6M11 11V3.5a1.5 1.5 0 0 1 3 0V11M14 11V5a1.5 1.5 0 0 1 3 0v9a7 7 0 0 1-7 7h0a6 6 0 0 1-5-3l-2-4a1.5 1.5 0 0 1 2.5-1.5L8 15"/>',
        "Ban.svg": '<circle cx="12" cy="12" r="9"/><path d="M5.6 5.6l12.8 12.8"/>',
        "Search.svg": '<circle cx="11" cy="11" r="7"/><path d="M16 16l5 5"/>',
        "HangUp.svg": '<path d="M3 14c5-5 13-5 18 0l-2 3-4-1v-3a10 10 0 0 0-6 0v3l-4 1z"/>',
        "Microphone.svg": '<rect x="9" y="2" width="6" height="12" rx="3"/><path d="M5 11a7 7 0 0 0 14 0M12 18v4"/>',
        "VoiceSpectrum.svg": '<path d="M4 10v4M8 7v10M12 4v16M16 7v10M20 10v4"/>',
    },
    "toolbar": {
        "Up.svg": '<path d="M12 19V5M6 11l6-6 6 6"/>',
        "Down.svg": '<path d="M12 5v14M6 13l6 6 6-6"/>',
        "Face.svg": '<circle cx="12" cy="12" r="9"/><path d="M8 14a5 5 0 0 0 8 0M9 9.5v.5M15 9.5v.5"/>',
        "Ban.svg": '<circle cx="12" cy="12" r="9"/><path d="M6 18L18 6"/>',
        "OnlyTeacher.svg": '<circle cx="12" cy="8" r="4"/><path d="M4 21a8 8 0 0 1 16 0"/>',
        "UpArrow.svg": '<path d="M6 15l6-6 6 6"/>',
        "ScreenShot.svg": '<path d="M6 2v16h16M2 6h16v16"/>',
        "Edit.svg": '<path d="M4 20h4L19 9l-4-4L4 16z"/>',
        "OpenImage.svg": '<rect x="3" y="4" width="18" height="16" rx="2"/><circle cx="9" cy="10" r="2"/><path d="M21 17l-5-5-9 8"/>',
        "Clear.svg": '<path d="M4 7h16M9 7V4h6v3M6 7l1 14h10l1-14"/>',
        "Select.svg": '<rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="3 3"/>',
        "DownArrow.svg": '<path d="M6 9l6 6 6-6"/>',
    },
    "question": {
        "Shrink.svg": '<path d="M6 15l6-6 6 6"/>',
        "Expand.svg": '<path d="M6 9l6 6 6-6"/>',
    },
    "administration": {
        "on_microphone.svg": '<rect x="9" y="2" width="6" height="12" rx="3"/><path d="M5 11a7 7 0 0 0 14 0M12 18v4M8 22h8"/>',
    },
    "rightbar": {
        "Administration.svg": '<path d="M12 2l8 4v6c0 5-3.5 8.5-8 10-4.5-1.5-8-5-8-10V6z"/>',
        "Question.svg": '<circle cx="12" cy="12" r="9"/><path d="M9.5 9a2.5 2.5 0 1 1 3.5 2.3c-.6.3-1 .9-1 1.7M12 17v.5"/>',
        "Announcement.svg": '<path d="M3 10v4h4l8 5V5L7 10z"/><path d="M18 9a4 4 0 0 1 0 6"/>',
        "Discuss.svg": '<path d="M4 4h16v12H9l-5 4z"/>',
        "Student.svg": '<circle cx="9" cy="8" r="3.5"/><path d="M2 20a7 7 0 0 1 14 0M16 4.5a3.5 3.5 0 0 1 0 7M18 14a6 6 0 0 1 4 6"/>',
    },
}

# Each face differs from every other: twelve colours times four mouths.
MOUTHS = [
    "arc 10,14 26,28 20,160",     # smile
    "circle 18,24 18,27",         # open mouth
    "line 12,25 24,25",           # flat
    "arc 10,22 26,32 200,340",    # frown
]


def face(index):
    hue = (index % 12) / 12.0
    r, g, b = (int(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.55, 1.0))
    mouth = MOUTHS[index // 12]
    convert("-size", "36x36", "xc:none", "-fill", f"rgb({r},{g},{b})", "-stroke", "#6b4a1e",
            "-strokewidth", "1.5", "-draw", "circle 18,18 18,2", "-fill", "#3a2a10", "-stroke", "none",
            "-draw", "circle 12,14 12,16.5", "-draw", "circle 24,14 24,16.5", "-fill", "none",
            "-stroke", "#3a2a10", "-strokewidth", "2", "-draw", mouth,
            out("emoji", f"face_{index}.png"))


def head(name, color):
    convert("-size", "64x64", "xc:none", "-fill", color, "-draw", "circle 32,32 32,1",
            "-fill", "white", "-draw", "circle 32,24 32,13", "-draw", "ellipse 32,56 20,14 180,360",
            out("headimage", name))


def loading_gif():
    frames = []
    for step in range(8):
        frame = out("chat", f".loading_{step}.png")
        args = ["-size", "32x32", "xc:white"]
        for dot in range(8):
            shade = 0xd0 - 0x18 * ((step - dot) % 8)
            x = 16 + 11 * math.cos(dot * math.pi / 4)
            y = 16 + 11 * math.sin(dot * math.pi / 4)
            args += ["-fill", f"rgb({shade},{shade},{shade})", "-draw", f"circle {x:.1f},{y:.1f} {x + 2.5:.1f},{y:.1f}"]
        convert(*args, frame)
        frames.append(frame)
    convert("-delay", "10", "-loop", "0", *frames, out("chat", "loading.gif"))
    for frame in frames:
        os.remove(frame)


def spectrum_gif():
    heights = [[4, 8, 12, 8, 4], [8, 12, 6, 12, 8], [12, 6, 10, 6, 12], [6, 10, 14, 10, 6]]
    frames = []
    for step, row in enumerate(heights):
        frame = out("student", f".spectrum_{step}.png")
        args = ["-size", "24x24", "xc:white", "-fill", "#2f7bff"]
        for bar, h in enumerate(row):
            x = 3 + bar * 4
            args += ["-draw", f"rectangle {x},{12 - h // 2} {x + 2},{12 + h // 2}"]
        convert(*args, frame)
        frames.append(frame)
    convert("-delay", "15", "-loop", "0", *frames, out("student", "VoiceSpectrum.gif"))
    for frame in frames:
        os.remove(frame)


def failed_png():
    # Written to disk in place of a picture that cannot be downloaded.
    convert("-size", "120x90", "xc:#f2f3f5", "-fill", "none", "-stroke", "#b0b5c0", "-strokewidth", "3",
            "-draw", "rectangle 30,20 90,70", "-draw", "line 45,35 75,55", "-draw", "line 75,35 45,55",
            out("chat", "failed.png"))


def main():
    for folder, files in SVGS.items():
        for name, body in files.items():
            svg(folder, name, body)
    for index in range(48):
        face(index)
    head("host.png", "#f08c2e")
    head("assistant.png", "#3fb27f")
    head("student.png", "#4c8dff")
    head("teacher.png", "#e0504d")
    loading_gif()
    spectrum_gif()
    failed_png()


if __name__ == "__main__":
    main()
