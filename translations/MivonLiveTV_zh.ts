<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>HxLoginWindow</name>
    <message>
        <source>HxLive</source>
        <translation>米文直播</translation>
    </message>
</context>
<context>
    <name>HxLoginPage</name>
    <message>
        <source>HxLive</source>
        <translation>米文直播</translation>
    </message>
    <message>
        <source>Please type username</source>
        <translation>请输入讲师姓名</translation>
    </message>
    <message>
        <source>Please type token</source>
        <translation>请输入口令码</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>version number:</source>
        <translation>版本号：</translation>
    </message>
</context>
<context>
    <name>HxInputBoxMenu</name>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
</context>
<context>
    <name>HxReadyWindow</name>
    <message>
        <source>HxLive - ReadyRoom</source>
        <translation>米文直播 - 备课室</translation>
    </message>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>您确定要退出教室吗？</translation>
    </message>
    <message>
        <source>Relogin with another account</source>
        <translation>切换房间将结束直播并重新登录</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>切换用户</translation>
    </message>
</context>
<context>
    <name>QuitDialog</name>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>您确定要退出备课室吗？</translation>
    </message>
    <message>
        <source>The application will quit when closing window</source>
        <translation>退出备课室将结束直播</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>HxReadyPage</name>
    <message>
        <source>HxLive - ReadyRoom</source>
        <translation>米文直播 - 备课室</translation>
    </message>
    <message>
        <source>  version number:</source>
        <translation>  版本号：</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>进入房间</translation>
    </message>
    <message>
        <source>The room is invalid</source>
        <translation>房间已失效</translation>
    </message>
    <message>
        <source>ReadyInfo</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>CloudDisk</source>
        <translation>课件</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>运营</translation>
    </message>
    <message>
        <source>Personal information</source>
        <translation>个人信息</translation>
    </message>
    <message>
        <source>please input name</source>
        <translation>请在此输入姓名</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>'Personal information' save fail,please try again later</source>
        <translation>‘个人信息’保存失败，请稍后重试</translation>
    </message>
</context>
<context>
    <name>HxReadyPageMoreOperate</name>
    <message>
        <source>Download Client</source>
        <translation>下载客户端</translation>
    </message>
    <message>
        <source>Instructions</source>
        <translation>使用说明</translation>
    </message>
    <message>
        <source>Switch Room</source>
        <translation>切换房间</translation>
    </message>
</context>
<context>
    <name>HxStreamWindow</name>
    <message>
        <source>HxLive</source>
        <translation>米文直播</translation>
    </message>
</context>
<context>
    <name>HxReadyInfoView</name>
    <message>
        <source>save fail, live is started</source>
        <translation>保存失败，直播已经开始</translation>
    </message>
    <message>
        <source>save success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>RoomInfo save fail,please try again later</source>
        <translation>房间信息保存失败，请稍后重试</translation>
    </message>
    <message>
        <source>'contacts' save fail,please try again later</source>
        <translation>‘通讯录’保存失败，请稍后重试</translation>
    </message>
    <message>
        <source>RoomInfo has updated</source>
        <translation>备课室信息已更新</translation>
    </message>
    <message>
        <source>Give up modifying content?</source>
        <translation>确定要放弃已修改的内容吗？</translation>
    </message>
    <message>
        <source>continue editing</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>放弃</translation>
    </message>
</context>
<context>
    <name>HxReadyInfoViewHeader</name>
    <message>
        <source>ReadyInfo</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Last update: </source>
        <translation>上次更新： </translation>
    </message>
    <message>
        <source>before</source>
        <translation>之前</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>a moment ago</source>
        <translation>刚刚</translation>
    </message>
</context>
<context>
    <name>HxRoomInfoItem</name>
    <message>
        <source>Information</source>
        <translation>房间信息</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>房间名称：</translation>
    </message>
    <message>
        <source>RoomID:</source>
        <translation>房间编号：</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>房间状态：</translation>
    </message>
    <message>
        <source>Lesson Type:</source>
        <translation>公职类型：</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>考试地区：</translation>
    </message>
    <message>
        <source>start date/time:</source>
        <translation>开始日期/时间：</translation>
    </message>
    <message>
        <source>end date/time:</source>
        <translation>结束日期/时间：</translation>
    </message>
    <message>
        <source>Room Open Time:</source>
        <translation>教室开放时间：</translation>
    </message>
    <message>
        <source>befor class %1 minute</source>
        <translation>上课前%1分钟</translation>
    </message>
    <message>
        <source>not beginning</source>
        <translation>未开始</translation>
    </message>
    <message>
        <source>in living</source>
        <translation>直播中</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>已结束</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>已失效</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>room name(Within 40 words)</source>
        <translation>房间名称(40字以内)</translation>
    </message>
    <message>
        <source>The room name is not empty</source>
        <translation>房间名称不可为空</translation>
    </message>
    <message>
        <source>room name can't be empty</source>
        <translation>房间名称不能为空</translation>
    </message>
    <message>
        <source>Please refine room information and then save it</source>
        <translation>请先完善房间信息再保存</translation>
    </message>
    <message>
        <source>start time can't less than current time</source>
        <translation>上课时间不能早于当前时间</translation>
    </message>
    <message>
        <source>end time can't less than start time</source>
        <translation>下课时间不能早于上课时间</translation>
    </message>
</context>
<context>
    <name>HxDateTimeItem</name>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>input multiple of 5</source>
        <translation>请输入5的倍数</translation>
    </message>
</context>
<context>
    <name>HxClassDateSelected</name>
    <message>
        <source>Monday</source>
        <translation>一</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>二</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>三</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>四</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>五</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>六</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>日</translation>
    </message>
</context>
<context>
    <name>HxNotePadItem</name>
    <message>
        <source>Details</source>
        <translation>授课说明</translation>
    </message>
</context>
<context>
    <name>HxRemarkItem</name>
    <message>
        <source>/%1</source>
        <translation>/%1</translation>
    </message>
</context>
<context>
    <name>HxContactsItem</name>
    <message>
        <source>Contacts</source>
        <translation>通讯录</translation>
    </message>
    <message>
        <source>RoleName</source>
        <translation>身份</translation>
    </message>
    <message>
        <source>NickName</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Cellphone</source>
        <translation>电话</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Teacher</source>
        <translation>讲师</translation>
    </message>
    <message>
        <source>Compere</source>
        <translation>班主任</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>助教</translation>
    </message>
    <message>
        <source>Student</source>
        <translation>学生</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Comfirm</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>+ add contacts</source>
        <translation>+ 添加联系人</translation>
    </message>
    <message>
        <source>remove</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>HxCloudDiskView</name>
    <message>
        <source>File Name</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Upload Time</source>
        <translation>上传时间</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Uploader</source>
        <translation>上传者</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>No one has uploaded the courseware</source>
        <translation>还没有人上传课件</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>Classroom sharing</source>
        <translation>课堂分享</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Comfirm</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>No found this file, you can download the file again</source>
        <translation>文件可能已被移动或删除，您可以重新下载文件</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Upload Failed</source>
        <translation>上传失败</translation>
    </message>
    <message>
        <source>Download Failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>No found this file</source>
        <translation>找不到此文件</translation>
    </message>
    <message>
        <source>The file may have been moved or deleted,please upload it again</source>
        <translation>文件可能已被移动或删除，请重新上传</translation>
    </message>
    <message>
        <source>I Know</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>file is empty</source>
        <translation>您上传的是空文件</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; already exists</source>
        <translation>文件“%1”已存在</translation>
    </message>
</context>
<context>
    <name>HxOperationView</name>
    <message>
        <source>Give up modifying content?</source>
        <translation>确定要放弃已修改的内容吗？</translation>
    </message>
    <message>
        <source>continue editing</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Please improve the operation information first</source>
        <translation>请先完善运营信息再保存</translation>
    </message>
    <message>
        <source>Operation info save success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>Operation info save fail, please try again later</source>
        <translation>保存失败，请稍后重试</translation>
    </message>
    <message>
        <source>Operation info update</source>
        <translation>运行信息已更新</translation>
    </message>
</context>
<context>
    <name>HxOperationHeader</name>
    <message>
        <source>Operation</source>
        <translation>运营</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编 辑</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取 消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保 存</translation>
    </message>
    <message>
        <source>Last update: </source>
        <translation>上次更新： </translation>
    </message>
    <message>
        <source>before</source>
        <translation>之前</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>a moment ago</source>
        <translation>刚刚</translation>
    </message>
</context>
<context>
    <name>HxOperationWeiXinCard</name>
    <message>
        <source>weixin public number</source>
        <translation>微信公众号</translation>
    </message>
    <message>
        <source>public number name:</source>
        <translation>公众号名称：</translation>
    </message>
    <message>
        <source>Public Number Name Can't Be Empty</source>
        <translation>公众号名称不能为空</translation>
    </message>
    <message>
        <source>QRCode cannot be empty</source>
        <translation>二维码不能为空</translation>
    </message>
</context>
<context>
    <name>HxOperationQRCodeItem</name>
    <message>
        <source>QR code:</source>
        <translation>二维码：</translation>
    </message>
    <message>
        <source>Re-Upload</source>
        <translation>重新上传</translation>
    </message>
    <message>
        <source>select QR code</source>
        <translation>选择二维码</translation>
    </message>
    <message>
        <source>image files</source>
        <translation>图片文件</translation>
    </message>
    <message>
        <source>Image format: JPG, PNG
Image size: ≤ 100k</source>
        <translation>图片格式：JPG，PNG
图片大小：≤ 100k</translation>
    </message>
</context>
<context>
    <name>HxOperationWeiBoCard</name>
    <message>
        <source>weibo</source>
        <translation>微博</translation>
    </message>
    <message>
        <source>title:</source>
        <translation>标题：</translation>
    </message>
    <message>
        <source>weiboUID:</source>
        <translation>微博UID：</translation>
    </message>
    <message>
        <source>weiboLink:</source>
        <translation>微博链接：</translation>
    </message>
    <message>
        <source>The UID is the number that follows the site address in the browser&apos;s address bar after you sign in on a PC</source>
        <translation>UID 是在电脑上登录微博后，浏览器地址栏中网址后面的那串数字</translation>
    </message>
</context>
<context>
    <name>HxOperationField</name>
    <message>
        <source>only numbers</source>
        <translation>请输入纯数字</translation>
    </message>
    <message>
        <source>The max length is %1</source>
        <translation>标题长度限制%1个字符</translation>
    </message>
</context>
<context>
    <name>HxOperationQQCard</name>
    <message>
        <source>qq group</source>
        <translation>QQ群</translation>
    </message>
    <message>
        <source>title:</source>
        <translation>标题：</translation>
    </message>
    <message>
        <source>group number:</source>
        <translation>QQ群号：</translation>
    </message>
    <message>
        <source>Configure one-key plus group code</source>
        <translation>配置一键加群代码</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>Retract</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>student web client</source>
        <translation>学员Web端</translation>
    </message>
    <message>
        <source>link:</source>
        <translation>链接：</translation>
    </message>
    <message>
        <source>student mobile client IOS</source>
        <translation>学员移动端  IOS</translation>
    </message>
    <message>
        <source>student mobile client ANDROID</source>
        <translation>学员移动端  ANDROID</translation>
    </message>
    <message>
        <source>KEY:</source>
        <translation>KEY：</translation>
    </message>
</context>
<context>
    <name>HxCloudDiskHeader</name>
    <message>
        <source>CloudDisk</source>
        <translation>课件</translation>
    </message>
    <message>
        <source>Supported file types: PPT, WORD, PDF</source>
        <translation>支持的文件类型：PPT, WORD, PDF</translation>
    </message>
    <message>
        <source>Upload File 1</source>
        <translation>上传课件</translation>
    </message>
    <message>
        <source>all files</source>
        <translation>所有支持的文件</translation>
    </message>
    <message>
        <source>doc files</source>
        <translation>文档文件</translation>
    </message>
    <message>
        <source>ppt files</source>
        <translation>演示文档</translation>
    </message>
    <message>
        <source>pdf files</source>
        <translation>阅读文档</translation>
    </message>
    <message>
        <source>uploading,Wait for a moment</source>
        <translation>课件努力上传中，可能需要几分钟时间</translation>
    </message>
</context>
<context>
    <name>HxCloudDiskWindow</name>
    <message>
        <source>Cloud Disk</source>
        <translation>课件</translation>
    </message>
    <message>
        <source>Supported file types: PPT, WORD, PDF</source>
        <translation>支持的文件类型：PPT, WORD, PDF</translation>
    </message>
    <message>
        <source>A total of %1 file</source>
        <translation>共 %1 个文件</translation>
    </message>
    <message>
        <source>Upload File 1</source>
        <translation>上传课件</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Upload Time</source>
        <translation>上传时间</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Uploader</source>
        <translation>上传者</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>all files</source>
        <translation>所有支持的文件</translation>
    </message>
    <message>
        <source>doc files</source>
        <translation>文档文件</translation>
    </message>
    <message>
        <source>ppt files</source>
        <translation>演示文档</translation>
    </message>
    <message>
        <source>pdf files</source>
        <translation>阅读文档</translation>
    </message>
    <message>
        <source>In Use</source>
        <translation>使用中</translation>
    </message>
    <message>
        <source>Upload Failed</source>
        <translation>上传失败</translation>
    </message>
    <message>
        <source>Download Failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>No found this file</source>
        <translation>找不到此文件</translation>
    </message>
    <message>
        <source>The file may have been moved or deleted,please upload it again</source>
        <translation>文件可能已被移动或删除，请重新上传</translation>
    </message>
    <message>
        <source>I Know</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>file is empty</source>
        <translation>您上传的是空文件</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; already exists</source>
        <translation>文件“%1”已存在</translation>
    </message>
</context>
</TS>
