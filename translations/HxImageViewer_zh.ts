<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxImage</name>
    <message>
        <source>already the first</source>
        <translation>已经是第一张</translation>
    </message>
    <message>
        <source>already the last</source>
        <translation>已经是最后一张</translation>
    </message>
    <message>
        <source>image load fail</source>
        <translation>图片加载失败</translation>
    </message>
    <message>
        <source>save image</source>
        <translation>保存图片</translation>
    </message>
</context>
<context>
    <name>HxToolBar</name>
    <message>
        <source>save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>default size</source>
        <translation>实际尺寸</translation>
    </message>
    <message>
        <source>left rotation</source>
        <translation>向左旋转</translation>
    </message>
    <message>
        <source>right rotation</source>
        <translation>向右旋转</translation>
    </message>
</context>
</TS>
