<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxAppraise</name>
    <message>
        <source>appraise</source>
        <translation>评价</translation>
    </message>
    <message>
        <source>students will apprise your class,each student can only apprise once</source>
        <translation>学员将对您本次直播上课效果进行评价；每个学员只能评价一次</translation>
    </message>
    <message>
        <source>last appraise time:</source>
        <translation>上次发布时间：</translation>
    </message>
    <message>
        <source>no apprise</source>
        <translation>未发布过评价</translation>
    </message>
    <message>
        <source>start apprise</source>
        <translation>发布评价</translation>
    </message>
</context>
</TS>
