<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxLuckyDraw</name>
    <message>
        <source>lucky draw</source>
        <translation>抽奖</translation>
    </message>
</context>
<context>
    <name>HxStart</name>
    <message>
        <source>log(</source>
        <translation>抽奖记录（</translation>
    </message>
    <message>
        <source>times)</source>
        <translation>次）</translation>
    </message>
    <message>
        <source>winners:</source>
        <translation>中奖人数：</translation>
    </message>
    <message>
        <source>person</source>
        <translation>人</translation>
    </message>
    <message>
        <source>limit to 10 person</source>
        <translation>每次上限为10人</translation>
    </message>
    <message>
        <source>start lucky draw</source>
        <translation>开始抽奖</translation>
    </message>
</context>
<context>
    <name>HxOn</name>
    <message>
        <source>run a lottery now</source>
        <translation>抽奖中</translation>
    </message>
    <message>
        <source>run a lottery</source>
        <translation>开奖</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>HxEnd</name>
    <message>
        <source>lucky draw finished!</source>
        <translation>抽奖已结束！</translation>
    </message>
    <message>
        <source>winners list:</source>
        <translation>中奖学员：</translation>
    </message>
    <message>
        <source>log</source>
        <translation>抽奖记录</translation>
    </message>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>start lucky draw again</source>
        <translation>再次抽奖</translation>
    </message>
</context>
<context>
    <name>HxLog</name>
    <message>
        <source>return</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>the</source>
        <translation>第</translation>
    </message>
    <message>
        <source>winners</source>
        <translation>次中奖学员：</translation>
    </message>
</context>
<context>
    <name>HxLoading</name>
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
