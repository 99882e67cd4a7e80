<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Tamberlo</name>
    <message>
        <source>rows of %1 px</source>
        <translation>%1 像素高的行</translation>
    </message>
    <message>
        <source>columns of %1 px</source>
        <translation>%1 像素宽的列</translation>
    </message>
    <message>
        <source>each image cut into %1</source>
        <translation>每张图片各自切成%1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
    <message>
        <source>Pixels per slice: any positive size. With several images each image is cut by it, its own count following its %1; the last slice takes the rest</source>
        <translation>每个切片的像素数：任意正整数。载入多张图片时每张图片都按它切分，切片数量随各自的%1计算；最后一片取余下部分</translation>
    </message>
    <message>
        <source>each slice turned %1°</source>
        <translation>每个切片旋转 %1°</translation>
    </message>
    <message>
        <source>; set a common width in the slice options (Ctrl+K) to resize them</source>
        <translation>；可在切片选项（Ctrl+K）中设置统一宽度来缩放它们</translation>
    </message>
    <message>
        <source>Quality for JPG and WebP: 1 to 100; higher is sharper and larger. Other types ignore it</source>
        <translation>JPG 和 WebP 的品质：1 到 100，越大越清晰、文件越大；其他类型不用它</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>最近的文件</translation>
    </message>
    <message>
        <source>Remember settings</source>
        <translation>记住设置</translation>
    </message>
    <message>
        <source>Keep the panel&apos;s values and the slice options for the next start</source>
        <translation>下次启动时沿用面板上的数值和切片选项</translation>
    </message>
    <message>
        <source>Page order</source>
        <translation>页面顺序</translation>
    </message>
    <message>
        <source>The order the pictures are stitched in, top to bottom: drag to reorder</source>
        <translation>拼接时图片从上到下的顺序：拖动可调整</translation>
    </message>
    <message>
        <source>Natural order</source>
        <translation>自然排序</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>倒序</translation>
    </message>
</context>
</TS>
