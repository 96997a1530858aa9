<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxMainDialog</name>
    <message>
        <source>set share area</source>
        <translation>框选共享区域</translation>
    </message>
</context>
<context>
    <name>HxStartDialog</name>
    <message>
        <source>screen share</source>
        <translation>屏幕共享</translation>
    </message>
    <message>
        <source>desktop share</source>
        <translation>桌面共享</translation>
    </message>
    <message>
        <source>area share</source>
        <translation>区域共享</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>HxToolBar</name>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>start share</source>
        <translation>开始共享</translation>
    </message>
    <message>
        <source>stop share</source>
        <translation>结束共享</translation>
    </message>
    <message>
        <source>please confirm the area,then you can start</source>
        <translation>确定共享区域后即可开始</translation>
    </message>
    <message>
        <source>prepare to share</source>
        <translation>准备屏幕共享</translation>
    </message>
    <message>
        <source>sharing</source>
        <translation>共享中</translation>
    </message>
    <message>
        <source>network is disconnected,reconnecting now</source>
        <translation>网络中断，正在重连中</translation>
    </message>
</context>
</TS>
