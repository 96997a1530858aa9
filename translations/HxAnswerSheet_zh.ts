<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxAnswerLines</name>
    <message>
        <source>person</source>
        <translation>人</translation>
    </message>
    <message>
        <source>(</source>
        <translation>（</translation>
    </message>
    <message>
        <source>)</source>
        <translation>）</translation>
    </message>
    <message>
        <source>detail</source>
        <translation>明细</translation>
    </message>
</context>
<context>
    <name>HxAnswerSheet</name>
    <message>
        <source>answer sheet</source>
        <translation>答题</translation>
    </message>
</context>
<context>
    <name>HxChoiceQuestion</name>
    <message>
        <source>right answer:</source>
        <translation>正确答案：</translation>
    </message>
    <message>
        <source>start answer</source>
        <translation>开始答题</translation>
    </message>
</context>
<context>
    <name>HxChoiceQuestionDetail</name>
    <message>
        <source>all</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>answer detail</source>
        <translation>答题明细</translation>
    </message>
    <message>
        <source>person answered</source>
        <translation>人已作答</translation>
    </message>
    <message>
        <source>return to finish</source>
        <translation>答题概览</translation>
    </message>
    <message>
        <source>(</source>
        <translation>（</translation>
    </message>
    <message>
        <source>)</source>
        <translation>）</translation>
    </message>
</context>
<context>
    <name>HxChoiceQuestionFinish</name>
    <message>
        <source>student finish answer</source>
        <translation>答题已结束</translation>
    </message>
    <message>
        <source>person answered</source>
        <translation>人已作答</translation>
    </message>
</context>
<context>
    <name>HxChoiceQuestionStart</name>
    <message>
        <source>student start answer</source>
        <translation>学生答题中</translation>
    </message>
    <message>
        <source>person answered</source>
        <translation>人已作答</translation>
    </message>
    <message>
        <source>finish answer</source>
        <translation>结束答题</translation>
    </message>
    <message>
        <source>(</source>
        <translation>（</translation>
    </message>
    <message>
        <source>)</source>
        <translation>）</translation>
    </message>
</context>
<context>
    <name>HxHttpHandler</name>
    <message>
        <source>yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>no</source>
        <translation>否</translation>
    </message>
</context>
<context>
    <name>HxJudgeQuestion</name>
    <message>
        <source>right answer:</source>
        <translation>正确答案：</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>no</source>
        <translation>否</translation>
    </message>
    <message>
        <source>start answer</source>
        <translation>开始答题</translation>
    </message>
</context>
<context>
    <name>HxJudgeQuestionStart</name>
    <message>
        <source>yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>no</source>
        <translation>否</translation>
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
<context>
    <name>HxQuestion</name>
    <message>
        <source>choice question</source>
        <translation>选择题</translation>
    </message>
    <message>
        <source>true-false question</source>
        <translation>判断题</translation>
    </message>
    <message>
        <source>please selet the right answer</source>
        <translation>请点击选项设置题目正确答案</translation>
    </message>
</context>
<context>
    <name>HxTableView</name>
    <message>
        <source>user name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>answer</source>
        <translation>答案</translation>
    </message>
    <message>
        <source>use time</source>
        <translation>用时</translation>
    </message>
</context>
<context>
    <name>HxTimeLimit</name>
    <message>
        <source>set a time limit:</source>
        <translation>题目限时：</translation>
    </message>
    <message>
        <source>no limit time</source>
        <translation>不限时</translation>
    </message>
    <message>
        <source>limit time</source>
        <translation>限时</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>分</translation>
    </message>
    <message>
        <source>second</source>
        <translation>秒</translation>
    </message>
</context>
</TS>
