<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxContextMenu</name>
    <message>
        <source>copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>粘贴</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>(</source>
        <translation>（</translation>
    </message>
    <message>
        <source>)</source>
        <translation>）</translation>
    </message>
    <message>
        <source>:</source>
        <translation>：</translation>
    </message>
    <message>
        <source>assistant</source>
        <translation>助教</translation>
    </message>
    <message>
        <source>exchange</source>
        <translation>课堂交接</translation>
    </message>
    <message>
        <source>face</source>
        <translation>表情</translation>
    </message>
    <message>
        <source>host</source>
        <translation>班主任</translation>
    </message>
    <message>
        <source>image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>student</source>
        <translation>学生</translation>
    </message>
    <message>
        <source>teacher</source>
        <translation>讲师</translation>
    </message>
</context>
<context>
    <name>HxToolBar</name>
    <message>
        <source>all message</source>
        <translation>全部聊天</translation>
    </message>
    <message>
        <source>ban</source>
        <translation>发言设置</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>清屏</translation>
    </message>
    <message>
        <source>face</source>
        <translation>表情</translation>
    </message>
    <message>
        <source>only announcement</source>
        <translation>只看公告</translation>
    </message>
    <message>
        <source>only teacher</source>
        <translation>只看老师</translation>
    </message>
    <message>
        <source>openImage</source>
        <translation>打开图片</translation>
    </message>
    <message>
        <source>screenshot(Ctrl+Alt+Z)</source>
        <translation>截图（Ctrl+Alt+Z）</translation>
    </message>
</context>
<context>
    <name>HxContextMenu</name>
    <message>
        <source>ban</source>
        <translation>禁言</translation>
    </message>
    <message>
        <source>oust</source>
        <translation>踢出</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>call</source>
        <translation>连麦</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>粘贴</translation>
    </message>
</context>
<context>
    <name>HxAtDialog</name>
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
    <name>HxBanDialog</name>
    <message>
        <source>ban all</source>
        <translation>全体禁言</translation>
    </message>
    <message>
        <source>speak interval</source>
        <translation>发言间隔</translation>
    </message>
</context>
<context>
    <name>HxStudentView</name>
    <message>
        <source>please input student nickname</source>
        <translation>请输入学员昵称</translation>
    </message>
    <message>
        <source>person to listen</source>
        <translation>人在听</translation>
    </message>
    <message>
        <source>no student</source>
        <translation>教室里没有学员</translation>
    </message>
    <message>
        <source>call</source>
        <translation>连麦</translation>
    </message>
    <message>
        <source>no call</source>
        <translation>挂断</translation>
    </message>
    <message>
        <source>ban</source>
        <translation>禁言</translation>
    </message>
    <message>
        <source>no ban</source>
        <translation>解禁</translation>
    </message>
    <message>
        <source>oust</source>
        <translation>踢出</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>are you sure to hang up the call?</source>
        <translation>确认断开连麦吗？</translation>
    </message>
    <message>
        <source>after hang up,you can not talk to the student</source>
        <translation>断开后，将不能与学员进行对话</translation>
    </message>
    <message>
        <source>after kick out,the student can not enter classroom again,please operate with caution</source>
        <translation>踢出后此用户将无法再进入教室，请谨慎操作。</translation>
    </message>
    <message>
        <source>are you sure to kick&quot;</source>
        <translation>您确定要将用户“</translation>
    </message>
    <message>
        <source>&quot;out the classroom</source>
        <translation>”踢出教室吗？</translation>
    </message>
</context>
<context>
    <name>HxAnnouncementItem</name>
    <message>
        <source>announcement</source>
        <translation>公告</translation>
    </message>
    <message>
        <source>edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>publish</source>
        <translation>发布</translation>
    </message>
    <message>
        <source>more than the number of 500 words, please send it in section</source>
        <translation>您的输入超过了500字，请减少字数。</translation>
    </message>
</context>
<context>
    <name>HxAnnouncementView</name>
    <message>
        <source>are you sure to drop the edit</source>
        <translation>确定要放弃已修改的内容吗？</translation>
    </message>
    <message>
        <source>continue edit</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>drop</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>are you sure to delete the announcement</source>
        <translation>确定删除此公告吗？</translation>
    </message>
    <message>
        <source>after delete,you can not revoke,please operate with caution</source>
        <translation>一旦删除不可撤销，请谨慎处理。</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>no announcement</source>
        <translation>还没有发布公告</translation>
    </message>
    <message>
        <source>Please choose  picture</source>
        <translation>请选择图片</translation>
    </message>
</context>
<context>
    <name>HxAnnouncementBoard</name>
    <message>
        <source>more than the number of 500 words, please send it in section</source>
        <translation>您的输入超过了500字，请减少字数。</translation>
    </message>
    <message>
        <source>Please choose a picture</source>
        <translation>请选择一张图片</translation>
    </message>
    <message>
        <source>press enter to send announcement</source>
        <translation>按回车键发布公告</translation>
    </message>
</context>
<context>
    <name>HxQuestionBoard</name>
    <message>
        <source>all answer</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>未回</translation>
    </message>
    <message>
        <source>ban to question</source>
        <translation>禁止提问</translation>
    </message>
    <message>
        <source>unban to question</source>
        <translation>允许提问</translation>
    </message>
</context>
<context>
    <name>HxQuestionView</name>
    <message>
        <source>reply</source>
        <translation>回复</translation>
    </message>
    <message>
        <source>send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>answer:</source>
        <translation>回复：</translation>
    </message>
    <message>
        <source>expand reply</source>
        <translation>展开回复</translation>
    </message>
    <message>
        <source>shrink  reply</source>
        <translation>收起回复</translation>
    </message>
    <message>
        <source>more than the number of 200 words, please send it in section</source>
        <translation>您的输入超过了200字，请减少字数。</translation>
    </message>
    <message>
        <source>no question</source>
        <translation>还没有学员提问</translation>
    </message>
</context>
<context>
    <name>HxDiscussBoard</name>
    <message>
        <source>ban all</source>
        <translation>全体已禁言</translation>
    </message>
    <message>
        <source>cancel ban all</source>
        <translation>已取消全体禁言</translation>
    </message>
    <message>
        <source>cancel speak interval</source>
        <translation>已取消发言间隔</translation>
    </message>
    <message>
        <source>more than the number of 500 words, please send it in section</source>
        <translation>您的输入超过了500字，请减少字数。</translation>
    </message>
    <message>
        <source>Please choose  picture</source>
        <translation>请选择图片</translation>
    </message>
    <message>
        <source>press enter to send</source>
        <translation>按回车键发送</translation>
    </message>
    <message>
        <source>send announcement</source>
        <translation>发公告</translation>
    </message>
    <message>
        <source>speak interval set to:</source>
        <translation>发言间隔已设为：</translation>
    </message>
    <message>
        <source>unread message</source>
        <translation>条新消息</translation>
    </message>
</context>
<context>
    <name>HxDiscussView</name>
    <message>
        <source>&quot;out the classroom</source>
        <translation>”踢出教室吗？</translation>
    </message>
    <message>
        <source>after delete,you can not revoke,please operate with caution</source>
        <translation>一旦删除不可撤销，请谨慎处理。</translation>
    </message>
    <message>
        <source>after kick out,the student can not enter classroom again,please operate with caution</source>
        <translation>踢出后此用户将无法再进入教室，请谨慎操作。</translation>
    </message>
    <message>
        <source>are you sure to delete the announcement</source>
        <translation>确定删除此公告吗？</translation>
    </message>
    <message>
        <source>are you sure to drop the edit</source>
        <translation>确定要放弃已修改的内容吗？</translation>
    </message>
    <message>
        <source>are you sure to kick&quot;</source>
        <translation>您确定要将用户“</translation>
    </message>
    <message>
        <source>ban</source>
        <translation>禁言</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>continue edit</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>drop</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>load failed,please reload</source>
        <translation>加载失败，请重新加载</translation>
    </message>
    <message>
        <source>more message</source>
        <translation>查看更多消息</translation>
    </message>
    <message>
        <source>no ban</source>
        <translation>解禁</translation>
    </message>
    <message>
        <source>no speaker</source>
        <translation>还没有人发言</translation>
    </message>
    <message>
        <source>oust</source>
        <translation>踢出</translation>
    </message>
    <message>
        <source>Please choose  picture</source>
        <translation>请选择图片</translation>
    </message>
</context>
<context>
    <name>HxDiscussItem</name>
    <message>
        <source>more than the number of 500 words, please send it in section</source>
        <translation>您的输入超过了500字，请减少字数。</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>announcement</source>
        <translation>公告</translation>
    </message>
    <message>
        <source>assistant</source>
        <translation>助教</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>host</source>
        <translation>班主任</translation>
    </message>
    <message>
        <source>publish</source>
        <translation>发布</translation>
    </message>
    <message>
        <source>teacher</source>
        <translation>讲师</translation>
    </message>
</context>
<context>
    <name>HxAdministrationItem</name>
    <message>
        <source>assistant</source>
        <translation>助教</translation>
    </message>
    <message>
        <source>host</source>
        <translation>班主任</translation>
    </message>
    <message>
        <source>teacher</source>
        <translation>讲师</translation>
    </message>
</context>
<context>
    <name>HxAdministrationView</name>
    <message>
        <source>load failed,please reload</source>
        <translation>加载失败，请重新加载</translation>
    </message>
    <message>
        <source>more message</source>
        <translation>查看更多消息</translation>
    </message>
    <message>
        <source>no speaker</source>
        <translation>还没有老师发言</translation>
    </message>
</context>
<context>
    <name>HxAdministrationBoard</name>
    <message>
        <source>more than the number of 500 words, please send it in section</source>
        <translation>您的输入超过了500字，请减少字数。</translation>
    </message>
    <message>
        <source>unread message</source>
        <translation>条新消息</translation>
    </message>
    <message>
        <source>no speaker</source>
        <translation>还没有老师发言</translation>
    </message>
    <message>
        <source>Please choose picture</source>
        <translation>请选择图片</translation>
    </message>
    <message>
        <source>press headimage can @ a teacher</source>
        <translation>单击头像可以@一个老师</translation>
    </message>
</context>
<context>
    <name>HxChatRoom</name>
    <message>
        <source>allow hands up</source>
        <translation>允许举手连麦</translation>
    </message>
    <message>
        <source>(only allow app)</source>
        <translation>（仅APP学员）</translation>
    </message>
    <message>
        <source>call_connecting</source>
        <translation>连接中...</translation>
    </message>
    <message>
        <source>call_disconnected</source>
        <translation>连接中断</translation>
    </message>
    <message>
        <source>call_hangup</source>
        <translation>已下麦</translation>
    </message>
    <message>
        <source>call_refuse</source>
        <translation>拒绝上麦</translation>
    </message>
    <message>
        <source>no student hands up,</source>
        <translation>没有学员举手，</translation>
    </message>
    <message>
        <source>click student list to connect</source>
        <translation>点击学员列表连麦</translation>
    </message>
    <message>
        <source>no student hands up,please select student to connect</source>
        <translation>没有学员举手，可选择学员连麦</translation>
    </message>
    <message>
        <source>student hands up,please select student to connect</source>
        <translation>有学员举手，可选择学员连麦</translation>
    </message>
    <message>
        <source>link</source>
        <translation>点击连麦</translation>
    </message>
    <message>
        <source>discuss</source>
        <translation>聊天</translation>
    </message>
    <message>
        <source>question</source>
        <translation>提问</translation>
    </message>
    <message>
        <source>administration</source>
        <translation>管理</translation>
    </message>
    <message>
        <source>student</source>
        <translation>学员</translation>
    </message>
    <message>
        <source>expand</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>shrink</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>are you sure to hang up the call?</source>
        <translation>确认断开连麦吗？</translation>
    </message>
    <message>
        <source>after hang up,you can not talk to the student</source>
        <translation>断开后，将不能与学员进行对话</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
</context>
</TS>
