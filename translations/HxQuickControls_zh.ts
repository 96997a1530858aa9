<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxWindowButtonBox</name>
    <message><source>Support: %1</source><translation>客服QQ：%1</translation></message>
    <message><source>Settings</source><translation>设置</translation></message>
    <message><source>Minimize</source><translation>最小化</translation></message>
    <message><source>Maximize</source><translation>最大化</translation></message>
    <message><source>Restore</source><translation>还原</translation></message>
    <message><source>Close</source><translation>关闭</translation></message>
</context>
<context>
    <name>HxMessageDialog</name>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
</context>
<context>
    <name>HxInputDialog</name>
    <message><source>Cancel</source><translation>取消</translation></message>
    <message><source>OK</source><translation>确定</translation></message>
</context>
</TS>
