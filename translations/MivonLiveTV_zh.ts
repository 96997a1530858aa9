<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>HxLoginWindow</name>
    <message>
        <source>Mivon Live TV</source>
        <translation>Mivon 直播</translation>
    </message>
</context>
<context>
    <name>HxReadyWindow</name>
    <message>
        <source>Mivon Live TV</source>
        <translation>Mivon 直播</translation>
    </message>
</context>
</TS>
