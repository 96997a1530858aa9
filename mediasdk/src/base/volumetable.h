#ifndef VOLUMETABLE_H
#define VOLUMETABLE_H

// The SDK-wide volume table: the gain of every volume 0..100. Volume 100 is
// 1.0, each step down is 70/101 dB quieter, and volume 0 is silence.
void BuildVolumeTable();
// Values outside 0..100 are clamped.
double VolumeGain(int volume);

#endif // VOLUMETABLE_H
