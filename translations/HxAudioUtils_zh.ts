<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxCameraEnterPage</name>
    <message>
        <source>selected camera</source>
        <translation>选择摄像头</translation>
    </message>
    <message>
        <source>camera settings</source>
        <translation>摄像头设置</translation>
    </message>
</context>
<context>
    <name>HxCameraSettingPage</name>
    <message>
        <source>camera:</source>
        <translation>摄像头：</translation>
    </message>
    <message>
        <source>no available camera</source>
        <translation>无可用摄像头</translation>
    </message>
    <message>
        <source>my video:</source>
        <translation>我的画面：</translation>
    </message>
    <message>
        <source>mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>美白</source>
        <translation>美白</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>磨皮</source>
        <translation>磨皮</translation>
    </message>
</context>
<context>
    <name>HxCheckWindow</name>
    <message>
        <source>recheck</source>
        <translation>重新检测</translation>
    </message>
    <message>
        <source>can</source>
        <translation>能</translation>
    </message>
    <message>
        <source>can not</source>
        <translation>不能</translation>
    </message>
    <message>
        <source>finish</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>HxDeviceCheckRows</name>
    <message>
        <source>volume :</source>
        <translation>音量：</translation>
    </message>
    <message>
        <source>Volume is low,please adjust</source>
        <translation>音量过低，请调节</translation>
    </message>
    <message>
        <source>volume wave :</source>
        <translation>音量波动：</translation>
    </message>
</context>
<context>
    <name>HxEnterPanel</name>
    <message>
        <source>no device</source>
        <translation>无设备</translation>
    </message>
</context>
<context>
    <name>HxMicroSettingPage</name>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>check</source>
        <translation>检测</translation>
    </message>
    <message>
        <source>no available microphone</source>
        <translation>无可用麦克风</translation>
    </message>
    <message>
        <source>if can't hear yourself voice, change microphone</source>
        <translation>如果听不到自己的声音，请更换麦克风</translation>
    </message>
    <message>
        <source>click check, speak to the microphone</source>
        <translation>点击检测，对着麦克风说话</translation>
    </message>
    <message>
        <source>volume wave :</source>
        <translation>音量波动：</translation>
    </message>
    <message>
        <source>volume :</source>
        <translation>音量：</translation>
    </message>
</context>
<context>
    <name>HxMicrophoneCheckPage</name>
    <message>
        <source>Micro check</source>
        <translation>麦克风检测</translation>
    </message>
    <message>
        <source>checking microphone</source>
        <translation>正在检测麦克风</translation>
    </message>
    <message>
        <source>have %1 microphones, checking %2 microphone</source>
        <translation>共有%1个麦克风，正在检测第%2个</translation>
    </message>
    <message>
        <source>Speak to the microphone</source>
        <translation>请对着麦克风说话</translation>
    </message>
    <message>
        <source>Can you see the volume wave?</source>
        <translation>能看到音量波动吗？</translation>
    </message>
    <message>
        <source>All microphones checked</source>
        <translation>所有麦克风已检测完</translation>
    </message>
    <message>
        <source>No microphone detected</source>
        <translation>未检测到麦克风</translation>
    </message>
    <message>
        <source>microphone%1 :</source>
        <translation>麦克风%1：</translation>
    </message>
    <message>
        <source>microphone:</source>
        <translation>麦克风：</translation>
    </message>
    <message>
        <source>no available microphone</source>
        <translation>无可用麦克风</translation>
    </message>
</context>
<context>
    <name>HxMicrophoneEnterPage</name>
    <message>
        <source>selected Microphone</source>
        <translation>选择麦克风</translation>
    </message>
    <message>
        <source>check microphone</source>
        <translation>检测麦克风</translation>
    </message>
    <message>
        <source>microphone settings</source>
        <translation>麦克风设置</translation>
    </message>
</context>
<context>
    <name>HxSettingsPage</name>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>speaker</source>
        <translation>扬声器</translation>
    </message>
    <message>
        <source>camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>statistics</source>
        <translation>统计</translation>
    </message>
</context>
<context>
    <name>HxSpeakerCheckPage</name>
    <message>
        <source>Speaker check</source>
        <translation>扬声器检测</translation>
    </message>
    <message>
        <source>checking speaker</source>
        <translation>正在检测扬声器</translation>
    </message>
    <message>
        <source>have %1 speakers, checking %2 speaker</source>
        <translation>共有%1个扬声器，正在检测第%2个</translation>
    </message>
    <message>
        <source>Can you hear voice?</source>
        <translation>能听到声音吗？</translation>
    </message>
    <message>
        <source>All speakers checked</source>
        <translation>所有扬声器已检测完</translation>
    </message>
    <message>
        <source>No speaker detected</source>
        <translation>未检测到扬声器</translation>
    </message>
    <message>
        <source>speaker%1 :</source>
        <translation>扬声器%1：</translation>
    </message>
    <message>
        <source>speaker:</source>
        <translation>扬声器：</translation>
    </message>
    <message>
        <source>no available speaker</source>
        <translation>无可用扬声器</translation>
    </message>
</context>
<context>
    <name>HxSpeakerEnterPage</name>
    <message>
        <source>selected speaker</source>
        <translation>选择扬声器</translation>
    </message>
    <message>
        <source>check speaker</source>
        <translation>检测扬声器</translation>
    </message>
    <message>
        <source>speaker settings</source>
        <translation>扬声器设置</translation>
    </message>
</context>
<context>
    <name>HxSpeakerSettingPage</name>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>check</source>
        <translation>检测</translation>
    </message>
    <message>
        <source>no available speaker</source>
        <translation>无可用扬声器</translation>
    </message>
    <message>
        <source>if can't hear test voice, change speaker</source>
        <translation>如果听不到测试声音，请更换扬声器</translation>
    </message>
    <message>
        <source>click check, make sure can hear voice</source>
        <translation>点击检测，确认能听到声音</translation>
    </message>
    <message>
        <source>volume wave :</source>
        <translation>音量波动：</translation>
    </message>
    <message>
        <source>volume :</source>
        <translation>音量：</translation>
    </message>
</context>
<context>
    <name>HxStatisticsSettingPage</name>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>mivon</source>
        <translation>本程序</translation>
    </message>
    <message>
        <source>overview</source>
        <translation>总体</translation>
    </message>
    <message>
        <source>memory</source>
        <translation>内存</translation>
    </message>
    <message>
        <source>disk</source>
        <translation>磁盘</translation>
    </message>
    <message>
        <source>bandwidth</source>
        <translation>带宽</translation>
    </message>
    <message>
        <source>(send)</source>
        <translation>(发送)</translation>
    </message>
    <message>
        <source>(receive)</source>
        <translation>(接收)</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>ip</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>.if cup or memory too high,please  close other app,camera,or reduce the resolution
.if network is too bad,plese check the network to 4G</source>
        <translation>.如果CPU或内存占用过高，请关闭其他应用、摄像头或降低分辨率
.如果网络太差，请检查网络或切换到4G</translation>
    </message>
</context>
</TS>
