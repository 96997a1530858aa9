#!/usr/bin/env python3
"""Pulls an RTMP stream with the low-latency open (no input buffering, low
delay decoding) and prints "dark <ns>" or "white <ns>" (wall clock, as
`date +%s%N`) each time the picture at (100, 270) of the 960 x 540 frame
changes between the two. It keeps trying until the stream is there."""
import subprocess
import sys
import time

WIDTH, HEIGHT = 96, 54
X, Y = 10, 27


def watch(url):
    ffmpeg = subprocess.Popen(
        ["ffmpeg", "-v", "error", "-fflags", "nobuffer", "-flags", "low_delay", "-rw_timeout", "5000000",
         "-i", url, "-an", "-vf", f"scale={WIDTH}:{HEIGHT}", "-pix_fmt", "gray", "-vsync", "passthrough",
         "-flush_packets", "1", "-f", "rawvideo", "-"],
        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    state = None
    try:
        while True:
            frame = ffmpeg.stdout.read(WIDTH * HEIGHT)
            if len(frame) < WIDTH * HEIGHT:
                return
            level = frame[Y * WIDTH + X]
            seen = "white" if level >= 230 else "dark" if level <= 110 else None
            if seen and seen != state:
                print(seen, time.time_ns(), flush=True)
                state = seen
    finally:
        ffmpeg.kill()
        ffmpeg.wait()


def main():
    while True:
        watch(sys.argv[1])
        time.sleep(0.2)


if __name__ == "__main__":
    main()
