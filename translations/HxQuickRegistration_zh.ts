<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxRegistration</name>
    <message>
        <source>registration</source>
        <translation>签到</translation>
    </message>
    <message>
        <source>publish registration</source>
        <translation>发布签到</translation>
    </message>
    <message>
        <source>each student registration once</source>
        <translation>每个学员只能签到一次</translation>
    </message>
    <message>
        <source>begin registration</source>
        <translation>开始签到</translation>
    </message>
    <message>
        <source>registration record</source>
        <translation>签到记录</translation>
    </message>
    <message>
        <source>registrationing</source>
        <translation>签到中</translation>
    </message>
    <message>
        <source>registered</source>
        <translation>已签到</translation>
    </message>
    <message>
        <source>number</source>
        <translation>人</translation>
    </message>
    <message>
        <source>visitors number</source>
        <translation>观看人数</translation>
    </message>
    <message>
        <source>end registration</source>
        <translation>结束签到</translation>
    </message>
    <message>
        <source>registration end</source>
        <translation>签到已结束</translation>
    </message>
    <message>
        <source>visitors number %1 number</source>
        <translation>已签到 %1 人</translation>
    </message>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>register again</source>
        <translation>再次签到</translation>
    </message>
    <message>
        <source>back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>loading failed,please restart later</source>
        <translation>加载失败，请稍后重试</translation>
    </message>
    <message>
        <source>restart loading</source>
        <translation>重新加载</translation>
    </message>
</context>
</TS>
