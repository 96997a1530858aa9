#!/bin/sh
# Makes the twelve field-effect sounds: short clips synthesised with FFmpeg's
# own audio sources (sine, aevalsrc, anoisesrc) and encoded with libmp3lame,
# 44.1 kHz stereo at 96 kbit/s. Run from anywhere; it rewrites effiectSound/.
set -eu
out="$(dirname "$0")/effiectSound"
mkdir -p "$out"

make() { # <key> <seconds> <lavfi expression> [audio filter]
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "$3" -t "$2" \
        -af "${4:-anull},afade=t=out:st=$(awk "BEGIN { print $2 - 0.2 }"):d=0.2,aformat=sample_rates=44100:channel_layouts=stereo" \
        -c:a libmp3lame -b:a 96k -map_metadata -1 -fflags +bitexact -flags:a +bitexact "$out/$1.mp3"
}

make flash 0.6 "aevalsrc=0.6*sin(2*PI*(2000-2500*t)*t)*exp(-6*t):s=44100"
make raven 1.2 "aevalsrc=0.5*sin(2*PI*(600+80*sin(2*PI*7*t))*t)*lt(mod(t\,0.4)\,0.25):s=44100"
make banjiang 2.0 "aevalsrc=0.4*(sin(2*PI*523*t)+sin(2*PI*659*t)+sin(2*PI*784*t))/3*exp(-0.8*t):s=44100"
make chenggong 1.2 "aevalsrc=0.5*sin(2*PI*if(lt(t\,0.3)\,523\,if(lt(t\,0.6)\,659\,784))*t):s=44100"
make daojishi 3.0 "aevalsrc=0.5*sin(2*PI*880*t)*lt(mod(t\,1)\,0.15):s=44100"
make dushenchuchang 2.0 "aevalsrc=0.5*sin(2*PI*(220+110*floor(t*4))*t)*exp(-2*mod(t\,0.25)):s=44100"
make gongxi 1.5 "aevalsrc=0.4*sin(2*PI*(1000+500*floor(mod(t*8\,3)))*t):s=44100"
make haha 1.2 "aevalsrc=0.5*sin(2*PI*300*t)*lt(mod(t\,0.3)\,0.15)*(1+0.3*sin(2*PI*30*t)):s=44100"
make huanhuguzhang 2.5 "anoisesrc=color=pink:amplitude=0.5:sample_rate=44100" "volume='0.5+0.5*sin(2*PI*6*t)':eval=frame"
make kuaileju 2.0 "aevalsrc=0.4*sin(2*PI*if(lt(mod(t\,0.5)\,0.25)\,659\,523)*t):s=44100"
make shangxiake 1.5 "aevalsrc=0.5*sin(2*PI*if(lt(t\,0.75)\,784\,659)*t)*exp(-1.5*mod(t\,0.75)):s=44100"
make shibai 1.5 "aevalsrc=0.5*sin(2*PI*(400-150*t)*t):s=44100"
